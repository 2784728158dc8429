/*
 * Builds the dress-up panel from a prefab, switches between its tabs and turns taps and wheel
 * drags into a dress and a hue on the puppy. Awake wires the children and hides every list; Start
 * slides the panel in and opens the first tabs. mCurDressLocation is the shared key: the lists,
 * the worn dress and the wheel are read through it, so it is set before any refresh. Wheel angles
 * become segment indices and then hues. Animations are tied to the panel, sprite or transform they
 * change, so killing by that object stops whatever still runs on it.
 */
#include "activities/dressup/DressChest.h"

#include <charconv>
#include <cmath>

#include "activities/dressup/DressChestItem.h"
#include "activities/dressup/DressTipsPopup.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/ui/WudgeToolsExtends.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "game_model/tables/DressUpTemplate.h"

ENGINE_REGISTER(DressChest)

using engine::GameObject;
using engine::Vec3;
using game_model::Animal;
using game_model::GameManager;

namespace {

// Ties a dress location to the names of its tab button and its list; Awake looks both up among the
// chest's children.
struct TabNames {
    DressChest::Location location;
    const char* button;
    const char* list;
};
constexpr std::array<TabNames, 4> kTabs{{{DressChest::Location::Cloth, "btn_cloth", "ClothBox"},
                                         {DressChest::Location::Hat, "btn_hat", "HatBox"},
                                         {DressChest::Location::Collar, "btn_collar", "CollarBox"},
                                         {DressChest::Location::Glass, "btn_glass", "GlassBox"}}};

// Local positions of the wheel's box: in place when shown, moved 0.14 along x when hidden.
constexpr Vec3 kTapeShown(0, 0, 0);

// Fades from the panel's current alpha, so a fade cut off halfway goes on from where it stopped.
// The panel is the tween's target, which lets SetDressLocation kill the fade by the panel alone;
// the Ref is tested at each step in case the panel goes away first.
void PanelAlphaTo(engine::UIPanel& panel, float alpha, float duration) {
    const engine::Ref<engine::UIPanel> ref(&panel);
    engine::Tweens::To<float>([ref] { return ref ? ref->Alpha() : 0.0f; },
                              [ref](float a) {
                                  if (ref) ref->SetAlpha(a);
                              },
                              alpha, duration)
        .SetTarget(&panel);
}
constexpr Vec3 kTapeHidden(0.14f, 0, 0);

}  // namespace

// Accepts any turn count and negative angles, as a drag never reduces its angle. 22 gives 44 / 45
// = 0 and 23 gives 45 / 45 = 1; 338 gives 360, reduced to 0, so the last stretch before a full
// turn belongs to segment 0 again.
int DressChest::SegmentOfAngle(float angle) {
    // Whole degrees toward zero, shifted half a segment, reduced into 0..359.
    const long whole = std::lround(std::trunc(angle));
    long a = (whole + colored_tape_angle_space_half) % 360;
    // The remainder of a negative number is negative in C++: -30 gives -8, raised to 352, which is
    // segment 7.
    if (a < 0) a += 360;
    return int(a / colored_tape_angle_space);
}

std::optional<int> DressChest::SegmentOfName(std::string_view name) {
    int n = 0;
    const auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name must be digits: "8" gives 7, while "3a" stops before its end and an empty
    // name fails to parse.
    if (err != std::errc() || end != name.data() + name.size() || n < 1 || n > kSegments)
        return std::nullopt;
    return n - 1;
}

// Returns null when the parent or the prefab instance is missing, so callers must test the result.
// The puppy is set only after AddComponent returns; Awake therefore reads nothing of it, and the
// refreshes that need it begin in Start.
DressChest* DressChest::Generate(Animal* dog) {
    GameObject* parent = GameObject::Find("UI Root/Screen_BottomRight");
    if (parent == nullptr) {
        engine::Log::Error("DressChest: no UI Root/Screen_BottomRight");
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, parent, true);
    if (go == nullptr) return nullptr;
    auto* chest = go->AddComponent<DressChest>();
    chest->mCurDog = dog;
    return chest;
}

void DressChest::Awake() {
    const auto hint = game_model::UserData::Instance().FindValue(kHintKey);
    // The hint counts as still due when no value is stored or the stored one does not parse.
    mIsNeedHint = !hint || game_model::DataValue::ParseBool(*hint).value_or(true);
    // Starts 360 to the side; Start slides the panel from here to zero.
    GetTransform().SetLocalPosition(Vec3(360, 0, 0));
    GameObject* self = &GetGameObject();
    for (const TabNames& tab : kTabs) {
        DressTypeElements e;
        GameObject* btn = ToolUtils::FindGameObjectByNameInAllChildren(self, tab.button);
        GameObject* list = ToolUtils::FindGameObjectByNameInAllChildren(self, tab.list);
        if (btn != nullptr) {
            e.TypeBtn = btn->GetComponent<DragObject>();
            e.TypeBtnSpr = btn->GetComponent<engine::UISprite>();
        }
        if (e.TypeBtn) {
            // The tag carries the location to OnTouchTypeBtnBegin, which serves all four buttons.
            e.TypeBtn->Tag = int(tab.location);
            e.TypeBtn->OnTouchBegin.Add([this](DragObject* d) { return OnTouchTypeBtnBegin(d); },
                                        this);
        }
        GameObject* panelGo = nullptr;
        if (list != nullptr) {
            e.BoxScrollView = list->GetComponent<engine::UIScrollView>();
            e.BoxPanel = list->GetComponent<engine::UIPanel>();
            panelGo = list;
        }
        if (panelGo != nullptr) {
            int i = 0;
            for (const auto* row :
                 game_model::DressUpTemplate::Lis(Animal::LocationName(tab.location))) {
                DressChestItem* item =
                    DressChestItem::Generate(panelGo, row->key, DressChestItem::State::None, false);
                // The row number moves on only for entries that were made, so a failed one leaves
                // no gap. Rows lie 164 apart: y is 32, then -132, then -296.
                if (item == nullptr) continue;
                item->GetTransform().SetLocalPosition(Vec3(-60, 32.0f - 164.0f * float(i), 0));
                item->OnSelectItem.Add([this](DressChestItem* it) { OnDressSelected(it); }, this);
                e.Items.emplace_back(item);
                ++i;
            }
        }
        if (e.BoxScrollView) e.BoxScrollView->Press(false);
        if (e.BoxPanel) e.BoxPanel->SetAlpha(0);
        for (const auto& item : e.Items)
            if (auto* c = item->GetGameObject().GetComponent<engine::Collider>())
                c->SetEnabled(false);  // no tab is shown yet
        // Stored even when the button or list was not found; the other methods test each Ref
        // before using it.
        mDressElements[tab.location] = std::move(e);
    }
    mColoredTapeWidget = ToolUtils::FindGameObjectByNameInAllChildren(self, "ColoredTapeWidget");
    mColoredTapeBox = ToolUtils::FindGameObjectByNameInAllChildren(self, "ColoredTapeBox");
    mColoredTape = ToolUtils::FindGameObjectByNameInAllChildren(self, "ColoredTape");
    // Needs the three lookups above. Zero duration puts the box at its hidden place at once,
    // without a tween.
    HideColoredTape(0);
    if (mColoredTapeWidget) {
        DragObject* touch = mColoredTapeWidget->GetComponent<DragObject>();
        if (touch == nullptr) touch = mColoredTapeWidget->AddComponent<DragObject>();
        // A drag is meant to turn the wheel through OnColoredTapeMoving, not to shift the widget
        // itself.
        touch->CanDragMove = false;
        touch->NoTouchEffect = true;
        touch->OnTouchBegin.Add([this](DragObject* d) { return OnTouchColoredTapeBegin(d); }, this);
        touch->OnMoving.Add(
            [this](DragObject* d, engine::Vec2 v) { return OnColoredTapeMoving(d, v); }, this);
        touch->OnTouchEnd.Add([this](DragObject* d) { return OnTouchColoredTapeEnd(d); }, this);
    }
}

void DressChest::Start() {
    engine::Tweens::LocalMove(GetTransform(), Vec3(0), 0.6f).SetEase(engine::Ease::InQuint);
    SetDressLocation(Location::Cloth, 0.9f);
    RefreshAllDressItems();
    SetDressLocation(Location::Hat, 0.3f);
}

void DressChest::RefreshAllDressItems() {
    for (Location l : {Location::Cloth, Location::Collar, Location::Glass, Location::Hat})
        RefreshDressItems(l, false);
}

void DressChest::RefreshDressItems(Location location, bool needFade) {
    auto it = mDressElements.find(location);
    if (it == mDressElements.end()) return;
    // Without a puppy the worn key stays empty. Selection is always taken from the puppy, so
    // calling this after SetDress is what moves the mark in the list.
    const std::string worn = mCurDog ? mCurDog->GetDress(location) : std::string();
    const GameManager& gm = GameManager::Instance();
    for (const auto& ref : it->second.Items) {
        DressChestItem* item = ref.Get();
        if (item == nullptr) continue;
        // Only the tab in view may fade; lists out of sight change without it.
        item->IsNeedFade = needFade && location == mCurDressLocation;
        item->IsSelected(item->DressKey() == worn);
        using S = DressChestItem::State;
        // Locked is tested first, so a dress that is both locked and flagged new shows as locked.
        item->CurState(!gm.IsDressOpen(item->DressKey()) ? S::UnOpen
                       : gm.IsNewDress(item->DressKey()) ? S::New
                                                         : S::None);
    }
}

// Choosing the current tab again does nothing. Location::Count, the starting value, equals no tab,
// which lets the first call through.
void DressChest::SetDressLocation(Location location, float scrollDelay) {
    if (location == mCurDressLocation) return;
    mCurDressLocation = location;
    for (auto& [loc, e] : mDressElements) {
        const bool chosen = loc == location;
        if (e.BoxPanel) {
            // The old fade is killed before the alpha is compared; otherwise a fade still running
            // the other way could go on after this one was skipped as already done.
            engine::Tweens::Kill(e.BoxPanel.Get());
            const float to = chosen ? 1.0f : 0.0f;
            if (e.BoxPanel->Alpha() != to) PanelAlphaTo(*e.BoxPanel, to, 0.3f);
        }
        if (e.TypeBtnSpr) {
            engine::Tweens::Kill(e.TypeBtnSpr.Get());
            // The chosen tab's button sprite fades out while the others fade in, the reverse of
            // the lists.
            const float to = chosen ? 0.0f : 1.0f;
            if (e.TypeBtnSpr->Alpha() != to) fwui::AlphaTo(*e.TypeBtnSpr, to, 0.15f);
        }
        // The lists lie on top of each other: only the shown one's entries take touches,
        // so a tap never picks a dress of another location.
        for (const auto& item : e.Items)
            if (item)
                if (auto* c = item->GetGameObject().GetComponent<engine::Collider>())
                    c->SetEnabled(chosen);
        // Each list scrolls by itself only the first time its tab is opened.
        if (chosen && !e.IsScrolled) {
            if (e.BoxScrollView)
                WudgeToolsExtends::ScrollViewAutoScroll(e.BoxScrollView.Get(), 3, scrollDelay);
            e.IsScrolled = true;
        }
    }
    if (OnSwapDressLocation) OnSwapDressLocation();
    RefreshColoredTape();
}

bool DressChest::OnTouchTypeBtnBegin(DragObject* sender) {
    if (sender == nullptr) return false;
    sender->RemoveEventFocus();
    const int tag = sender->Tag;
    // The tag is checked before the cast, so a button with a tag outside the locations switches
    // nothing.
    if (tag >= 0 && tag < int(Location::Count)) SetDressLocation(Location(tag), 0.3f);
    Common::PlaySoundEffect("Common:Click001");
    return false;
}

void DressChest::OnDressSelected(DressChestItem* entry) {
    if (entry == nullptr) return;
    // A locked entry only opens the tips popup; the puppy and the new flag stay as they are.
    if (entry->CurState() == DressChestItem::State::UnOpen) {
        DressTipsPopup::Popup(entry->DressKey());
    } else if (mCurDressLocation != Location::Count) {
        GameManager::Instance().SetIsNewDress(entry->DressKey(), false);
        if (mCurDog) {
            // Tapping the dress already worn takes it off, by setting an empty key. IsSelected
            // still holds the state before the tap here, because the refresh comes afterwards.
            mCurDog->SetDress(mCurDressLocation, entry->IsSelected() ? "" : entry->DressKey(), true,
                              true);
            mCurDog->PlayAnimation("A_play", engine::WrapMode::Loop, 0.15f, 0.9f);
        }
        RefreshDressItems(mCurDressLocation, true);
        RefreshColoredTape();
        if (OnSelectDress) OnSelectDress();
    }
    Common::PlaySoundEffect("Common:Click001");
    auto it = mDressElements.find(mCurDressLocation);
    if (it != mDressElements.end() && it->second.BoxScrollView)
        it->second.BoxScrollView->Press(false);
}

// Empty means no puppy, no tab or nothing worn. A non-empty result thus proves that mCurDog is
// set, and RefreshColoredTape relies on that when it uses the puppy untested.
std::string DressChest::WornDress() const {
    if (!mCurDog || mCurDressLocation == Location::Count) return {};
    return mCurDog->GetDress(mCurDressLocation);
}

void DressChest::RefreshColoredTape() {
    const std::string dress = WornDress();
    if (dress.empty()) {
        HideColoredTape(0.3f);
        return;
    }
    const int hue = mCurDog->GetDressHue(mCurDressLocation, dress);
    mCurDog->SetDressHue(mCurDressLocation, dress, hue, true);
    ShowColoredTape(hue, 0.3f);
}

// Reduces the wheel's angle to a single turn from 0 up to 360. fmod keeps the sign, so -30 comes
// back as 330.
float DressChest::TapeAngle() const {
    if (!mColoredTape) return 0;
    float z = mColoredTape->GetTransform().LocalEulerAngles().z;
    z = std::fmod(z, 360.0f);
    return z < 0 ? z + 360.0f : z;
}

void DressChest::SetTapeAngle(float angle) {
    if (mColoredTape) mColoredTape->GetTransform().SetLocalEulerAngles(Vec3(0, 0, angle));
}

// Kills everything targeted at the wheel first, including the hint's pause tween. Code that wants
// a pause beside a turn must therefore create it after this call.
void DressChest::RotateTape(float angle, float duration, engine::Ease ease) {
    if (!mColoredTape) return;
    engine::Transform& t = mColoredTape->GetTransform();
    engine::Tweens::Kill(&t);
    // Tweened as a plain angle, so a turn past 360 is not taken the short way round.
    const engine::Ref<DressChest> self(this);
    // From 350 to 0 the start becomes -10, a turn of 10 degrees instead of 350. For a dragged
    // angle of 400 a stored 10 becomes 370, leaving 30 to go.
    float from = t.LocalEulerAngles().z;
    // Start from the stored angle's nearest equivalent, so the wheel turns the near way.
    while (from - angle > 180) from -= 360;
    while (angle - from > 180) from += 360;
    // The running angle is kept here and not read back from the transform, so it may pass 360 or
    // drop below 0 during the turn.
    auto cur = std::make_shared<float>(from);
    engine::Tweens::To<float>([cur] { return *cur; },
                              [self, cur](float a) {
                                  *cur = a;
                                  if (self) self->SetTapeAngle(a);
                              },
                              angle, duration)
        .SetEase(ease)
        .SetTarget(&t);
}

void DressChest::ShowColoredTape(int hue, float duration) {
    if (mColoredTapeBox) {
        engine::Transform& t = mColoredTapeBox->GetTransform();
        engine::Tweens::Kill(&t);
        engine::Tweens::LocalMove(t, kTapeShown, duration).SetEase(engine::Ease::OutBack);
    }
    // A hue outside the table falls back to segment 0. Hue 310 is found at index 3, so the wheel
    // turns to 135 degrees.
    int index = 0;
    for (int i = 0; i < kSegments; ++i)
        if (kHueValue[size_t(i)] == hue) {
            index = i;
            break;
        }
    RotateTape(float(colored_tape_angle_space * index), duration, engine::Ease::Linear);
    SetWidgetTouch(true);
    // Comes last because a due hint cancels the turn just started and rolls from 0 instead.
    PlayColoredTapeRoll();
}

void DressChest::HideColoredTape(float duration) {
    // Also ends a hint roll in progress, which would otherwise go on changing the hue while the
    // wheel is hidden.
    if (mColoredTape) engine::Tweens::Kill(&mColoredTape->GetTransform());
    if (mColoredTapeBox) {
        engine::Transform& t = mColoredTapeBox->GetTransform();
        engine::Tweens::Kill(&t);
        if (duration != 0)
            engine::Tweens::LocalMove(t, kTapeHidden, duration).SetEase(engine::Ease::InBack);
        else
            t.SetLocalPosition(kTapeHidden);
    }
    SetWidgetTouch(false);
}

void DressChest::SetWidgetTouch(bool on) {
    if (!mColoredTapeWidget) return;
    if (auto* c = mColoredTapeWidget->GetComponent<engine::Collider>()) c->SetEnabled(on);
}

// Colours the dress worn at the current tab; an index outside 0..7 or no worn dress leaves all as
// it was. Index 2, for example, sets hue 30.
void DressChest::ChangeDressColor(int index) {
    if (!mCurDog || index < 0 || index >= kSegments) return;
    const std::string dress = WornDress();
    if (dress.empty()) return;
    mCurDog->SetDressHue(mCurDressLocation, dress, kHueValue[size_t(index)], true);
}

// Stops any turn or hint roll, then takes over the angle where the wheel stands, so a drag starts
// without a jump. mIsMoved is cleared here and tells the end handler a tap from a drag.
bool DressChest::OnTouchColoredTapeBegin(DragObject* /*sender*/) {
    mIsMoved = false;
    if (mColoredTape) engine::Tweens::Kill(&mColoredTape->GetTransform());
    mAngle = TapeAngle();
    mLastIndex = SegmentOfAngle(mAngle);
    ChangeDressColor(mLastIndex);
    return false;
}

bool DressChest::OnColoredTapeMoving(DragObject* /*sender*/, engine::Vec2 delta) {
    mIsMoved = true;
    // Three units of vertical movement make one degree, in the opposite sense: a delta of 30 turns
    // the wheel by -10. The sum is not reduced, so several turns in one drag stay continuous.
    mAngle += delta.y / -3.0f;
    RotateTape(mAngle, 0.1f, engine::Ease::Linear);
    const int index = SegmentOfAngle(mAngle);
    // The hue is set only when the drag crosses into another segment, not on every move.
    if (index != mLastIndex) {
        mLastIndex = index;
        ChangeDressColor(index);
        Common::PlaySoundEffectByInterval("Common:Hit001", 0.06f);
    }
    return false;
}

bool DressChest::OnTouchColoredTapeEnd(DragObject* /*sender*/) {
    // After a drag the wheel settles on the middle of its segment: left at -30 it is in segment 7
    // and turns on to 315.
    if (mIsMoved) {
        mLastIndex = SegmentOfAngle(mAngle);
        ChangeDressColor(mLastIndex);
        RotateTape(float(colored_tape_angle_space * mLastIndex), 0.2f, engine::Ease::Linear);
        return false;
    }
    engine::Collider* own =
        mColoredTapeWidget ? mColoredTapeWidget->GetComponent<engine::Collider>() : nullptr;
    // The widget's own collider would catch the ray before the segments, so it is off during the
    // raycast. It must be switched on again on every way out below, or the wheel takes no more
    // touches.
    if (own) own->SetEnabled(false);
    engine::UIHit hit;
    const engine::Vec2 pos = engine::UICamera::CurrentTouch ? engine::UICamera::CurrentTouch->pos
                                                            : engine::UICamera::LastTouchPosition;
    if (engine::UICamera::Raycast(pos, hit) && hit.object != nullptr) {
        // Only the eight segments count; anything else under the wheel changes nothing.
        if (const std::optional<int> index = SegmentOfName(hit.object->Name())) {
            if (*index != mLastIndex) {
                mLastIndex = *index;
                ChangeDressColor(*index);
            }
            // Runs for an unchanged segment too, since the start of the touch may have stopped the
            // wheel between two segments.
            mAngle = float(colored_tape_angle_space * *index);
            RotateTape(mAngle, 0.3f, engine::Ease::OutBack);
        }
    }
    if (own) own->SetEnabled(true);
    return false;
}

void DressChest::PlayColoredTapeRoll() {
    if (!mIsNeedHint) return;
    // Used up and saved before the roll begins, so a roll cut short by a touch is not repeated.
    mIsNeedHint = false;
    mHintAngle = 0;
    game_model::UserData::Instance().SetValue(kHintKey, game_model::DataValue(false));
    if (!mColoredTape) return;
    engine::Transform& t = mColoredTape->GetTransform();
    engine::Tweens::Kill(&t);
    SetTapeAngle(0);
    const engine::Ref<DressChest> self(this);
    // Must precede the pause tween below, as RotateTape kills all tweens of the wheel.
    RotateTape(0, 0.3f, engine::Ease::Linear);
    // The pause, then the roll; chained on a tween of the wheel so stopping it stops both.
    engine::Tweens::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 0.3f)
        .SetTarget(&t)
        .OnComplete([self] {
            if (self) self->OnColoredTapeAutoRoll();
        });
}

void DressChest::OnColoredTapeAutoRoll() {
    // Ends the chain after eight steps: mHintAngle goes 45, 90 and so on to 360, and the next call
    // finds 360 above 358. The last step lies in segment 0 again.
    if (mHintAngle > 358 || !mColoredTape) return;
    mHintAngle += colored_tape_angle_space;
    ChangeDressColor(SegmentOfAngle(float(mHintAngle)));
    RotateTape(float(mHintAngle), 0.1f, engine::Ease::Linear);
    const engine::Ref<DressChest> self(this);
    // Waits as long as the turn lasts, then calls this method for the next step. Sharing the wheel
    // as target lets a touch or HideColoredTape break the chain.
    engine::Tweens::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 0.1f)
        .SetTarget(&mColoredTape->GetTransform())
        .OnComplete([self] {
            if (self) self->OnColoredTapeAutoRoll();
        });
}
