/*
 * Runs one puppy's achievement popup from prefab to close. Generate builds it, SuperAwake finds
 * and wires the widgets, and PopupPanel stores the puppy and its state before asking for the show.
 * OnBeginShow then redraws the gift box, the dresses and the games from those two values, so
 * PopupPanel has to set them first. A touch on the box leads to TakeGift, which records the gift
 * in GameManager and moves mState on, while the end of the opening animation leads to
 * OnBoxOpenCompleted and the fade.
 */
#include "home/popups/AchievementPopup.h"

#include "engine/fx/Fx.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WidgetTweens.h"
#include "game_model/Entity.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniTemplate.h"
#include "game_model/tables/DressUpTemplate.h"
#include "game_model/tables/GameTemplate.h"

ENGINE_REGISTER(AchievementPopup)

using engine::Tweens;
using engine::Vec3;
using game_model::GameManager;
using game_model::GameTemplate;

namespace {

// Cuts a comma-separated list into its non-empty parts, in order. For "12,,7" the first comma at 2
// gives "12", the next at 3 gives an empty part that is dropped, and the search from 4 finds no
// comma, so "7" is the last part.
std::vector<std::string> SplitGifts(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    // The test allows at == size, which happens for empty text or after a trailing comma. substr
    // accepts that position and gives an empty part, and the missing comma then ends the loop.
    while (at <= text.size()) {
        const size_t comma = text.find(',', at);
        const std::string part =
            text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!part.empty()) out.push_back(part);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

// The table is keyed by text, so the number is converted first. The result may be null, and the
// callers test it before use.
const game_model::AniTemplate* Row(int dogKey) {
    return game_model::AniTemplate::Tem(std::to_string(dogKey));
}

// A model shown among widgets must be on their layer all the way down, or their camera
// never draws it.
void SetLayerAll(engine::GameObject& go, int layer) {
    go.SetLayer(layer);
    for (const auto& child : go.Children()) SetLayerAll(*child, layer);
}

// Tweens are found by their target, and a widget and its transform are two different targets, so
// stopping both fades and scalings takes two calls.
void KillWidget(engine::UIWidget* w) {
    if (w == nullptr) return;
    Tweens::Kill(w);
    Tweens::Kill(&w->GetTransform());
}

}  // namespace

// SuperAwake wires the close button by the text "OnClickClose", so the name registered here has to
// stay the same as the one used there.
void AchievementPopup::Describe(engine::TypeBuilder<AchievementPopup>& t) {
    t.Method("OnClickClose", &AchievementPopup::OnClickClose);
}

// Gives null when the prefab could not be made, so a caller has to test the result before calling
// PopupPanel.
AchievementPopup* AchievementPopup::Generate() {
    engine::GameObject* go =
        ToolUtils::InstantiatePrefab(kTemplate, engine::GameObject::Find(kParentPath), true);
    return go != nullptr ? go->AddComponent<AchievementPopup>() : nullptr;
}

void AchievementPopup::SuperAwake() {
    PopupBoxBase::SuperAwake();
    engine::GameObject* root = &GetGameObject();
    mCloseBtn = Bind<engine::UIButton>(root, "CloseBtn");
    if (mCloseBtn) engine::EventDelegate::Add(mCloseBtn->OnClickList, this, "OnClickClose");
    mDogIcon = Bind<engine::UISprite>(root, "icon_dog");
    mAchComplTimes = Bind<engine::UILabel>(root, "AchLab");
    mGiftIdleFx = Bind<engine::ParticleSystem>(root, "Gift_idle");
    // The effect stays off until OnBeginShow finds the Completed state.
    if (mGiftIdleFx) mGiftIdleFx->GetGameObject().SetActive(false);
    // The holder and the touch handler below are both looked up by "GiftBox": one is the parent
    // for the model, the other receives the tap.
    mGiftBoxRoot = ToolUtils::FindGameObjectByNameInAllChildren(root, "GiftBox");
    mGiftDrag = Bind<DragObject>(root, "GiftBox");
    if (mGiftDrag) {
        mGiftDrag->OnTouchBegin.Add([this](DragObject* s) { return OnTouchGiftBox(s); }, this);
        // The box only answers a touch; it must not follow the finger.
        mGiftDrag->CanDragMove = false;
        mGiftDrag->NoTouchEffect = true;
    }
    // The names count from 1 and the arrays from 0: Gift01 goes to slot 0 and Gift04 to slot 3.
    for (int i = 0; i < kGiftIcons; ++i)
        mGiftDresses[size_t(i)] = Bind<engine::UISprite>(root, "Gift0" + std::to_string(i + 1));
    for (int k = 0; k < kItems; ++k) {
        const engine::GameObject* item =
            ToolUtils::FindGameObjectByNameInAllChildren(root, "Item0" + std::to_string(k + 1));
        const size_t i = size_t(k);
        // The child names are the same for each item, so the search starts at the item. From the
        // root it could not tell one game's icon from another's.
        mTimeBoxes[i] = Bind<engine::UISprite>(item, "timesbox");
        mTimeLabels[i] = Bind<engine::UILabel>(item, "timesLabel");
        mGameIcons[i] = Bind<engine::UISprite>(item, "Icon");
        mGameGrayIcons[i] = Bind<engine::UISprite>(item, "Icon_gray");
        mGetIcons[i] = Bind<engine::UISprite>(item, "Get");
    }
}

void AchievementPopup::PopupPanel(int dogKey, AchievementState state, AchievementEnter* enterIcon,
                                  EventPopupBoxBase callback, float delay) {
    // The fields are set before Show because the refreshes started by OnBeginShow read them.
    mDogKey = dogKey;
    mState = state;
    mEnterIcon = enterIcon;
    mOnAchHide = std::move(callback);
    Show(delay);
}

void AchievementPopup::OnBeginShow() {
    PopupBoxBase::OnBeginShow();
    RefreshGiftBox();
    RefreshDress();
    RefreshItems();
    Common::StopSoundEffect("Main:002");
    // Switched off first, so that a popup shown again in another state does not keep the effect
    // from the earlier show.
    if (mGiftIdleFx) mGiftIdleFx->GetGameObject().SetActive(false);
    if (mState == AchievementState::Completed) {
        UiServices::PlaySoundEffect("Main:007");
        if (mGiftIdleFx) {
            mGiftIdleFx->GetGameObject().SetActive(true);
            mGiftIdleFx->Play();
        }
    }
    if (mState == AchievementState::UnCompletedNew) {
        UiServices::PlaySoundEffect("Main:006");
        // The icon that opened the popup is told about the new achievement as well. It is optional
        // here and in TakeGift.
        if (mEnterIcon) mEnterIcon->Show(mDogKey);
    }
    if (mDogIcon)
        if (const auto* row = Row(mDogKey)) mDogIcon->SetSpriteName(row->Icon);
}

// Puts the puppy's own gift box model where the placeholder stands and lets it be touched only
// while a gift is waiting. Without a table row or a placeholder no model is made, and the later
// steps test mGiftBox for that.
void AchievementPopup::RefreshGiftBox() {
    if (!mGiftBoxRoot) return;
    const auto* row = Row(mDogKey);
    engine::Transform& holder = mGiftBoxRoot->GetTransform();
    // The first child is the placeholder the model takes its pose from; a second opening of
    // the same popup keeps the model it has.
    if (!mGiftBox && row != nullptr && holder.ChildCount() > 0) {
        // Taken before the model is added under the same holder, while child 0 is sure to be the
        // placeholder.
        engine::Transform& place = *holder.GetChild(0);
        engine::GameObject* model = ToolUtils::InstantiatePrefab(
            std::string(kGiftBoxFolder) + row->AchievementGiftBox, mGiftBoxRoot.Get(), true);
        if (model != nullptr) {
            SetLayerAll(*model, mGiftBoxRoot->Layer());
            // Drawn solid among the widgets, which then keep behind it; the fade after the
            // opening turns it see-through again.
            if (auto solid = engine::Shader::Find("Legacy Shaders/Diffuse"))
                for (auto* r : model->GetComponentsInChildren<engine::Renderer>(true))
                    if (engine::Material* m = r->GetMaterial()) m->SetShader(solid);
            // TakeGift plays the "Open" animation through this component and learns from it when
            // the animation ends.
            mGiftBox = model->AddComponent<game_model::Entity>();
            engine::Transform& m = model->GetTransform();
            // Model and placeholder share a parent, so local values carry over as they are. They
            // are read before the placeholder is destroyed.
            m.SetLocalScale(place.LocalScale());
            m.SetLocalRotation(place.LocalRotation());
            m.SetLocalPosition(place.LocalPosition());
            engine::Object::Destroy(&place.GetGameObject());
        }
    }
    // Set on each refresh, also when the model was kept, so the touch follows the current state.
    if (mGiftDrag) mGiftDrag->SetEnabled(mState == AchievementState::Completed);
}

void AchievementPopup::RefreshDress() {
    // All icons are hidden first, so dresses from an earlier show do not remain in a state without
    // them.
    for (auto& icon : mGiftDresses)
        if (icon) icon->GetGameObject().SetActive(false);
    if (mState == AchievementState::CompleteAndTakeGift) ShowDress();
}

// Pops in one icon for each gift dress, up to the four slots. A longer gift list is cut off only
// here: TakeGift still gives every dress in it.
void AchievementPopup::ShowDress() {
    const auto* row = Row(mDogKey);
    if (row == nullptr) return;
    const std::vector<std::string> gifts = SplitGifts(row->AchievementGifts);
    for (size_t i = 0; i < gifts.size() && i < mGiftDresses.size(); ++i) {
        engine::UISprite* icon = mGiftDresses[i].Get();
        // A missing icon leaves its place empty; the gifts after it keep their own slots and
        // delays.
        if (icon == nullptr) continue;
        icon->GetGameObject().SetActive(true);
        icon->SetAlpha(0);
        if (const auto* dress = game_model::DressUpTemplate::Tem(gifts[i]))
            icon->SetSpriteName(dress->Icon);
        icon->GetTransform().SetLocalScale(Vec3(0));
        // The icons follow each other at 0.15, 0.3, 0.45 and 0.6 seconds. Each grows for 0.3
        // seconds, so neighbours overlap and the fourth is done at 0.9.
        const float delay = 0.15f * float(i) + 0.15f;
        Tweens::Scale(icon->GetTransform(), Vec3(1), 0.3f)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(delay);
        // The fade takes half as long as the growth, so the icon is fully visible when OutBack
        // overshoots its final size.
        fwui::AlphaTo(*icon, 1, 0.15f).SetDelay(delay);
    }
}

// Fills the slots from the table rows marked as achievements. Here k is the next free slot,
// reached counts the finished games, and b counts the games animated in this show, which sets
// their turn.
void AchievementPopup::RefreshItems() {
    GameManager& gm = GameManager::Instance();
    size_t k = 0;
    int reached = 0, b = 0;
    engine::Ref<AchievementPopup> self(this);
    for (const GameTemplate* row : GameTemplate::Lis()) {
        // Skipped before k moves on, so other rows leave no gaps between the slots.
        if (!row->IsAchievement) continue;
        if (k >= size_t(kItems)) break;
        const int n = gm.QueryGameCompletedTimes(mDogKey, row->key);
        engine::UISprite* icon = mGameIcons[k].Get();
        engine::UISprite* gray = mGameGrayIcons[k].Get();
        engine::UISprite* get = mGetIcons[k].Get();
        engine::UISprite* box = mTimeBoxes[k].Get();
        if (icon) icon->SetSpriteName(row->GameIcon);
        if (gray) gray->SetSpriteName(row->GameIcon_unopen);
        // A fill, fade or scaling left from an earlier refresh would go on writing over the values
        // set below.
        for (engine::UISprite* s : {icon, gray, get}) KillWidget(s);
        for (engine::UISprite* s : {icon, gray}) {
            if (s == nullptr) continue;
            s->SetAlpha(1);
            s->SetFillAmount(1);
        }
        if (n >= row->AchievementTimes) {
            ++reached;
            if (get) get->GetGameObject().SetActive(false);
            if (box) box->GetGameObject().SetActive(false);
            // A game whose animation has been seen goes straight to its end look: coloured icon,
            // no gray one, badge at full size.
            if (gm.IsAchievementEffectShowed(mDogKey, row->key)) {
                if (gray) gray->SetAlpha(0);
                if (get) {
                    get->GetGameObject().SetActive(true);
                    get->GetTransform().SetLocalScale(Vec3(1));
                }
            } else if (icon != nullptr) {
                // Marked as soon as the animation is queued, not when it ends, so closing the
                // popup halfway does not bring it back next time.
                gm.SetAchievementEffectShowed(mDogKey, row->key);
                // The coloured icon fills up over the gray one, which stays visible until the fill
                // is complete.
                icon->SetFillAmount(0);
                // The completion call may come after the widgets are gone, so it holds references
                // it can test instead of plain pointers.
                const engine::Ref<engine::UISprite> g(gray), badge(get);
                // The fills run one after another: the first from 0.15 to 0.45 seconds, the second
                // from 0.45 to 0.75, the third from 0.75 to 1.05.
                popups::FillTo(*icon, 1, 0.3f)
                    .SetEase(engine::Ease::Linear)
                    .SetDelay(0.3f * float(b) + 0.15f)
                    .OnComplete([self, g, badge] {
                        if (!self) return;
                        UiServices::PlaySoundEffect("Main:008");
                        if (badge) {
                            badge->GetGameObject().SetActive(true);
                            badge->GetTransform().SetLocalScale(Vec3(0));
                            Tweens::Scale(badge->GetTransform(), Vec3(1), 0.2f)
                                .SetEase(engine::Ease::OutBack);
                        }
                        if (g) {
                            fwui::AlphaTo(*g, 0, 0.15f);
                            Common::ShowParticles("Get_ach", &g->GetGameObject(), 1.5f);
                        }
                    });
                ++b;
            }
        } else {
            // An unfinished game shows its progress, such as "2/5", and its coloured icon is made
            // transparent so that the gray one is seen.
            if (mTimeLabels[k])
                mTimeLabels[k]->SetText(std::to_string(n) + "/" +
                                        std::to_string(row->AchievementTimes));
            if (box) box->GetGameObject().SetActive(true);
            if (get) get->GetGameObject().SetActive(false);
            if (icon) icon->SetAlpha(0);
        }
        ++k;
    }
    // The total is the number of slots filled, not kItems: with five achievement rows and two
    // reached it reads "2/5".
    if (mAchComplTimes) mAchComplTimes->SetText(std::to_string(reached) + "/" + std::to_string(k));
}

bool AchievementPopup::OnTouchGiftBox(DragObject* sender) {
    // The collider goes off before the gift is handled, so the same box cannot start another touch
    // meanwhile.
    if (sender != nullptr) popups::SetCollider(&sender->GetGameObject(), false);
    TakeGift();
    return true;
}

void AchievementPopup::TakeGift() {
    GameManager& gm = GameManager::Instance();
    // Given once: a second tap, or a popup opened with a state from before the gift was
    // taken, gives nothing more.
    if (mState != AchievementState::Completed || gm.IsTakeAchievementGift(mDogKey) ||
        !gm.IsAchievementCompleted(mDogKey))
        return;
    if (mGiftDrag) mGiftDrag->SetEnabled(false);
    UiServices::PlaySoundEffect("Main:009");
    if (mGiftBox) {
        // Added before the animation starts, so its end cannot be missed.
        mGiftBox->OnAnimationCompleted.Add([this] { OnBoxOpenCompleted(); }, this);
        mGiftBox->PlayAnimation("Open", 0.15f, 0.9f);
        Common::ShowParticles("Gift_get", &mGiftBox->GetGameObject(), 2);
    }
    // Each dress is unlocked and marked new even when it has no row in the dress table; only its
    // icon for the later display needs one.
    if (const auto* row = Row(mDogKey))
        for (const std::string& key : SplitGifts(row->AchievementGifts)) {
            gm.OpenDress(key);
            gm.SetIsNewDress(key, true);
            if (const auto* dress = game_model::DressUpTemplate::Tem(key))
                gm.LastNeedShowIcons.push_back(dress->Icon);
        }
    // This record is what the test at the top reads, so later popups for the same puppy refuse the
    // gift too.
    gm.TakeAchievementGift(mDogKey);
    gm.HasNewDressUp = true;
    // The popup's own copy of the state moves on as well, so it agrees with the record just made.
    mState = AchievementState::CompleteAndTakeGift;
    if (mEnterIcon) mEnterIcon->Show(mDogKey);
    if (mGiftIdleFx) mGiftIdleFx->Stop();
}

// Fades the opened box away. The handler is removed first, so a later animation of the same entity
// does not start a second fade.
void AchievementPopup::OnBoxOpenCompleted() {
    if (!mGiftBox) return;
    mGiftBox->OnAnimationCompleted.RemoveOwner(this);
    engine::GameObject* body =
        ToolUtils::FindGameObjectByNameInAllChildren(&mGiftBox->GetGameObject(), "PR_GiftBox");
    auto* r = body != nullptr ? body->GetComponent<engine::Renderer>() : nullptr;
    engine::Material* m = r != nullptr ? r->GetMaterial() : nullptr;
    if (m == nullptr) return;
    // The solid shader set in RefreshGiftBox ignores alpha, so the fade would not be seen without
    // this change.
    if (auto clear = engine::Shader::Find("Legacy Shaders/Transparent/Diffuse"))
        m->SetShader(clear);
    const engine::Ref<engine::Renderer> ref(r);
    // The material is fetched again through the reference at each step. If the renderer is gone,
    // the getter reports the end colour and the setter does nothing.
    Tweens::To<engine::Color>(
        [ref] {
            engine::Material* mm = ref ? ref->GetMaterial() : nullptr;
            return mm ? mm->Color() : engine::Color(1, 1, 1, 0);
        },
        [ref](engine::Color c) {
            if (engine::Material* mm = ref ? ref->GetMaterial() : nullptr)
                mm->SetColor("_Color", c);
        },
        engine::Color(1, 1, 1, 0), 0.3f)
        .SetTarget(r);
}

void AchievementPopup::OnClickClose() {
    // One close: a second tap while popping out must not hide or call back again.
    if (mClosing) return;
    mClosing = true;
    // Stops the icon animations before hiding, so that no fill or badge goes on while the popup
    // leaves.
    for (size_t i = 0; i < size_t(kItems); ++i)
        for (engine::UISprite* s :
             {mGameIcons[i].Get(), mGameGrayIcons[i].Get(), mGetIcons[i].Get()})
            KillWidget(s);
    if (mGiftIdleFx) mGiftIdleFx->Stop();
    Hide(mOnAchHide, true);
    // These are the two sounds OnBeginShow may have started; they must not outlast the popup.
    Common::StopSoundEffect("Main:007");
    Common::StopSoundEffect("Main:006");
}
