/*
 * Runs the food picker, a tray that slides in and out beside a swap button. Show brings in the
 * button and then opens the tray, and Hide closes the tray and then parks the button; both leave
 * the tray's movement to Swap, which records the target in mSwapShowed. A tap or an upward swipe
 * on a food raises OnItemSelected if the player's gems reach its threshold. With too few gems,
 * releasing the touch leads to Refuse.
 */
#include "activities/feeding/P003GameBox.h"

#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "home/hud/UIGetFreeVideo.h"

ENGINE_REGISTER(P003GameBox)

using engine::GameObject;
using engine::Vec3;
using game_model::GameManager;

namespace {

constexpr float kSlide = 0.3f;
constexpr float kTurn = 0.6f;
constexpr int kShortOfGemsTextId = 1002;

}  // namespace

void P003GameBox::Describe(engine::TypeBuilder<P003GameBox>& t) {
    t.Method("OnClickSwap", &P003GameBox::OnClickSwap);
}

P003GameBox* P003GameBox::Generate() {
    // The picker hangs under this object, so it must exist in the scene before Generate is called.
    GameObject* corner = GameObject::Find("Screen_BottomLeft");
    if (corner == nullptr) {
        engine::Log::Error("P003GameBox: no Screen_BottomLeft to hold the picker");
        return nullptr;
    }
    GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, corner, true);
    if (go == nullptr) return nullptr;
    go->GetTransform().SetLocalPosition(Vec3(0, 0, 200));
    return go->AddComponent<P003GameBox>();
}

int P003GameBox::ThresholdOf(int food) const {
    // Foods count from 1 and the list from 0, so food 1 needs 5 gems and food 2 needs 2. A number
    // outside the list gives 0, which asks for no gems.
    return food >= 1 && food <= int(mGemCounts.size()) ? mGemCounts[size_t(food - 1)] : 0;
}

void P003GameBox::Awake() {
    // Filled before the loop below, because the number labels are written from ThresholdOf.
    mGemCounts = {5, 2, 3, 4, 6};
    GameObject* self = &GetGameObject();
    mSwapBtn = ToolUtils::FindComponent<engine::UIButton>(self, "SwapButton");
    mBackground = ToolUtils::FindGameObjectByNameInAllChildren(self, "Background");
    GameObject* scroll = ToolUtils::FindGameObjectByNameInAllChildren(self, "ScrollView");
    if (mSwapBtn) engine::EventDelegate::Add(mSwapBtn->OnClickList, this, "OnClickSwap");
    if (scroll != nullptr) {
        mPanel = scroll->GetComponent<engine::UIPanel>();
        mScrollView = scroll->GetComponent<engine::UIScrollView>();
    }
    if (mPanel) {
        const int w = int(ToolUtils::Pixel2Wudge(float(engine::Screen::Width())));
        // The first value is the centre and the third the width. For w = 1000 the centre is 640
        // and the left edge 640 - 500 = 140, so the left edge stays at 140 for any even width.
        mPanel->BaseClipRegion = engine::Vec4(float(w / 2 + 140), 0, float(w), 274);
        mPanel->ClipOffset = engine::Vec2(0, 0);
    }
    for (int i = 1; i <= kFoods; ++i) {
        const std::string name = "Food00" + std::to_string(i);
        GameObject* item = ToolUtils::FindGameObjectByNameInAllChildren(self, name);
        if (item == nullptr) {
            engine::Log::Warning("P003GameBox: no item " + name);
            // A skipped food leaves no gap in mGameItems, so an index there need not match the
            // food number; Tag holds that.
            continue;
        }
        auto* drag = item->GetComponent<DragObject>();
        if (drag == nullptr) drag = item->AddComponent<DragObject>();
        drag->CanDragMove = false;
        drag->TouchEffectPositionBy = Vec3(0, 0, -150);
        drag->TouchEffectRotationBy = Vec3(0);
        drag->TouchEffectScaleBy = Vec3(0.1f);
        drag->Tag = i;
        if (auto* num = ToolUtils::FindComponent<engine::UILabel>(item, "Num"))
            num->SetText("X  " + std::to_string(ThresholdOf(i)));
        drag->OnTouchBegin.Add([this](DragObject* d) { return OnTouchItemBegin(d); }, this);
        drag->OnTouchEnd.Add([this](DragObject* d) { return OnTouchItemEnd(d); }, this);
        drag->OnMoving.Add([this](DragObject* d, engine::Vec2 v) { return OnItemMoving(d, v); },
                           this);
        mGameItems.emplace_back(drag);
    }
    if (scroll != nullptr) {
        // This wide strip has its own collider and passes drags to the scroll view, so the list
        // can also be scrolled from the space between foods.
        GameObject* strip = GameObject::Create("widget", &scroll->GetTransform());
        strip->SetLayer(scroll->Layer());
        auto* w = strip->AddComponent<engine::UIWidget>();
        w->SetDepth(1);
        w->SetPivot(engine::UIPivot::BottomLeft);
        w->SetDimensions(1200, 96);
        w->AutoResizeBoxCollider = true;
        engine::UIWidget::AddWidgetCollider(*strip);
        strip->AddComponent<engine::UIDragScrollView>()->ScrollView = mScrollView;
        strip->GetTransform().SetLocalPosition(Vec3(160, 0, 0));
        mTouchWidget = w;
    }
}

void P003GameBox::SetGameIconsTouchAble(bool enable) {
    for (const auto& item : mGameItems)
        if (item)
            if (auto* c = item->GetGameObject().GetComponent<engine::Collider>())
                c->SetEnabled(enable);
    // The strip is switched together with the foods, or the list could still be scrolled while
    // they are disabled.
    if (mTouchWidget)
        if (auto* c = mTouchWidget->GetGameObject().GetComponent<engine::Collider>())
            c->SetEnabled(enable);
}

void P003GameBox::Show(std::function<void()> callback) {
    if (mBackground) mBackground->GetTransform().SetLocalPosition(kBackClosed);
    // Must agree with the closed position set above; if it were still true, Swap(true) would
    // return without moving anything.
    mSwapShowed = false;
    if (!mSwapBtn) {
        Swap(true, nullptr);
        if (callback) callback();
        return;
    }
    engine::Transform& swap = mSwapBtn->GetTransform();
    engine::Tweens::Kill(&swap);
    swap.SetLocalPosition(kSwapParked);
    // A click during the slide would call Swap, which kills this tween, so the button stays
    // disabled until it arrives.
    mSwapBtn->SetIsEnabled(false);
    const engine::Ref<P003GameBox> self(this);
    engine::Tweens::LocalMove(swap, kSwapShown, kSlide)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([self, callback] {
            if (!self) return;
            if (self->mSwapBtn) self->mSwapBtn->SetIsEnabled(true);
            self->Swap(true, nullptr);
            // The callback runs once opening has begun, not when the tray is fully open.
            if (callback) callback();
        });
}

void P003GameBox::Swap(bool open, std::function<void()> callback) {
    // Nothing has to move, yet the callback still runs, so callers such as Hide can rely on their
    // next step.
    if (open == mSwapShowed) {
        if (callback) callback();
        return;
    }
    // Recorded before the movement ends, so a click while the tray is opening sees true and closes
    // it from where it is.
    mSwapShowed = open;
    if (mBackground) engine::Tweens::Kill(&mBackground->GetTransform());
    if (mSwapBtn) engine::Tweens::Kill(&mSwapBtn->GetTransform());
    // Foods ignore touches while they move; the arrived step enables them again in both
    // directions.
    SetGameIconsTouchAble(false);
    const engine::Ease slide = open ? engine::Ease::OutBack : engine::Ease::InBack;
    if (mSwapBtn) {
        engine::Transform& swap = mSwapBtn->GetTransform();
        engine::Tweens::LocalMove(swap, open ? kSwapOpen : kSwapClosed, kSlide).SetEase(slide);
        engine::Tweens::LocalRotate(swap, Vec3(0, 0, open ? 180.0f : 0.0f), kTurn,
                                    engine::RotateMode::FastBeyond360)
            .SetEase(engine::Ease::OutBack);
    }
    const engine::Ref<P003GameBox> self(this);
    auto arrived = [self, callback] {
        if (!self) return;
        self->SetGameIconsTouchAble(true);
        if (callback) callback();
    };
    // With no tray to slide there is no tween to wait for, so the final step runs at once.
    if (!mBackground) {
        arrived();
        return;
    }
    engine::Tweens::LocalMove(mBackground->GetTransform(), open ? kBackOpen : kBackClosed, kSlide)
        .SetEase(slide)
        .OnComplete(arrived);
}

void P003GameBox::Hide() {
    // Disabled for the whole exit, so a click cannot reopen the tray while it is closing or the
    // button is leaving.
    if (mSwapBtn) mSwapBtn->SetIsEnabled(false);
    const engine::Ref<P003GameBox> self(this);
    Swap(false, [self] {
        if (!self || !self->mSwapBtn) return;
        const engine::Ref<engine::UIButton> btn(self->mSwapBtn.Get());
        engine::Tweens::LocalMove(btn->GetTransform(), kSwapParked, kSlide)
            .SetEase(engine::Ease::InBack)
            .OnComplete([btn] {
                if (btn) btn->SetIsEnabled(true);
            });
    });
}

void P003GameBox::OnClickSwap() {
    Swap(!mSwapShowed, nullptr);
    UiServices::PlaySoundEffect("Common:Click001");
}

bool P003GameBox::CanTake(const DragObject* item) const {
    // Having exactly the threshold is enough, and the gems are only compared here, not spent.
    return GameManager::Instance().QueryGemCount() >= ThresholdOf(item->Tag);
}

void P003GameBox::Refuse() {
    UIGetFreeVideo::Show();
    GameManager::Instance().ShowDialog(kShortOfGemsTextId, 3);
}

bool P003GameBox::OnTouchItemBegin(DragObject* /*item*/) {
    mIsMoved = false;
    // Cleared at each new touch, so one touch can choose at most one food by swiping.
    mSelectedThisTouch = false;
    if (const engine::MouseOrTouch* touch = engine::UICamera::CurrentTouch)
        mLastTouchPos = touch->pos;
    UiServices::PlaySoundEffect("Common:Click001");
    return false;
}

bool P003GameBox::OnItemMoving(DragObject* item, engine::Vec2 /*delta*/) {
    mIsMoved = true;
    const engine::MouseOrTouch* touch = engine::UICamera::CurrentTouch;
    if (touch == nullptr || mSelectedThisTouch) return false;
    // Measured from where the touch began, so slow upward movement adds up; moving down gives a
    // negative value and never chooses.
    const float up = ToolUtils::Pixel2Wudge(touch->pos.y - mLastTouchPos.y);
    if (up > kSwipeSelect && CanTake(item)) {
        // Set before the event is raised, so further movement of the same touch cannot choose
        // again.
        mSelectedThisTouch = true;
        item->GoBack(true);
        OnItemSelected.Raise(item);
        // Releases the scroll view, so the list stops following the finger after the choice.
        if (mScrollView) mScrollView->Press(false);
    }
    return false;
}

bool P003GameBox::OnTouchItemEnd(DragObject* item) {
    // For a threshold of 5, a tap with 5 gems chooses the food and one with 4 is refused. A moved
    // touch with enough gems does nothing here, since OnItemMoving deals with swipes.
    if (!mIsMoved && CanTake(item))
        OnItemSelected.Raise(item);
    else if (!CanTake(item))
        Refuse();
    return false;
}
