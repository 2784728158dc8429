/*
 * Works through a static queue of icon names, one popup object per icon. Popup fills the queue and
 * PopupRecursively takes the next name; each popup, once shown, plays its flight and ends in
 * OnDestroyMe, whose OnHidePopup event calls PopupRecursively again. When the index reaches the
 * end, the queue is reset and the collected callbacks run. The queue is shared by all callers, so
 * only one sequence runs at a time.
 */
#include "home/ui/GameGetPopup.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(GameGetPopup)

using engine::Vec3;

void GameGetPopup::Describe(engine::TypeBuilder<GameGetPopup>& t) {
    t.Method("OnDestroyMe", &GameGetPopup::OnDestroyMe);
}

void GameGetPopup::Popup(std::vector<std::string> icons, EventPopupBoxBase callback) {
    if (s_running) {
        s_icons.insert(s_icons.end(), icons.begin(), icons.end());
        if (callback) s_onpopup_over.push_back(std::move(callback));
        return;
    }
    s_icons = std::move(icons);
    s_onpopup_over.clear();
    if (callback) s_onpopup_over.push_back(std::move(callback));
    s_index = 0;
    s_running = true;
    PopupRecursively();
}

void GameGetPopup::PopupRecursively() {
    if (s_index >= s_icons.size()) {
        s_running = false;
        // The callbacks are moved out and the state is reset before any of them runs. A callback
        // may therefore call Popup and start a fresh queue without its entries being wiped.
        auto callbacks = std::move(s_onpopup_over);
        s_onpopup_over.clear();
        s_icons.clear();
        s_index = 0;
        for (auto& cb : callbacks)
            if (cb) cb();
        return;
    }
    // Copied, and the index moved on, before the popup opens. With two icons the index goes 0, 1,
    // 2, and the third call finds 2 >= 2 and finishes.
    const std::string icon = s_icons[s_index];
    ++s_index;
    // If the prefab cannot be made, no hide event will come, so the queue steps on by itself.
    if (PopupIcon(icon, &GameGetPopup::PopupRecursively) == nullptr) PopupRecursively();
}

GameGetPopup* GameGetPopup::PopupIcon(const std::string& icon, EventPopupBoxBase callback) {
    engine::GameObject* go =
        ToolUtils::InstantiatePrefab(kPrefab, engine::GameObject::Find("UI Root"), true);
    if (go == nullptr) return nullptr;
    auto* p = go->AddComponent<GameGetPopup>();
    // OnBeginShow reads Icon, so it is set before Show.
    p->Icon = icon;
    if (callback) p->OnHidePopup.Add(std::move(callback));
    p->Show(0, nullptr);
    return p;
}

void GameGetPopup::SuperAwake() {
    PopupBoxBase::SuperAwake();
    engine::GameObject* go = &GetGameObject();
    mGameIcon = ToolUtils::FindComponent<engine::UISprite>(go, "GameGetIcon");
    mEffectLight = ToolUtils::FindComponent<engine::UISprite>(go, "GameGet01");
    mEffect = ToolUtils::FindGameObjectByNameInAllChildren(go, "GameGet02");
    // The flight ends 80 units left of and 72 above this anchor; without the anchor the target
    // stays at the zero vector.
    if (engine::GameObject* right = engine::GameObject::Find("UI Root/Screen_Right"))
        mDestPos = right->GetTransform().LocalPosition() + Vec3(-80, 72, 0);
}

void GameGetPopup::OnBeginShow() {
    if (mGameIcon) {
        mGameIcon->SetSpriteName(Icon);
        mGameIcon->MakePixelPerfect();
        // Starts invisible and at scale 0, ready for the fade and growth in OnShowedOver.
        mGameIcon->SetAlpha(0);
        mGameIcon->GetTransform().SetLocalScale(Vec3(0));
    }
    if (mEffect) mEffect->GetTransform().SetLocalPosition(mDestPos);
}

void GameGetPopup::OnShowedOver() {
    UiServices::PlaySoundEffect("Main:010");
    if (Icon.find("main_game") != std::string::npos) UiServices::PlaySoundEffect("Main:013");
    PopupBoxBase::OnShowedOver();
    if (!mGameIcon) {
        // With no icon to animate, the popup closes after 1.65 s, the time the fade, wait and
        // flight would take: 0.15 + 1 + 0.5.
        Invoke("OnDestroyMe", 1.65f);
        return;
    }
    engine::UISprite* icon = mGameIcon.Get();
    engine::Ref<GameGetPopup> self(this);
    fwui::AlphaTo(*icon, 1, 0.15f).OnComplete([self] {
        if (!self || !self->mGameIcon) return;
        engine::UISprite* ic = self->mGameIcon.Get();
        if (self->mMask)
            fwui::AlphaTo(*self->mMask, 0.01f, 0.3f).SetDelay(1).OnComplete([self] {
                if (!self) return;
                if (self->mGameIcon) self->mGameIcon->SetDepth(-1);
                if (self->mEffectLight) self->mEffectLight->SetDepth(-2);
            });
        engine::Transform& t = ic->GetTransform();
        engine::Tweens::LocalMove(t, self->mDestPos, 0.5f)
            .SetEase(engine::Ease::Linear)
            .SetDelay(1)
            .OnComplete([self] {
                if (!self) return;
                if (self->mGameIcon) fwui::AlphaTo(*self->mGameIcon, 0, 0.3f);
                // Leaves time for the 0.3 s fade. An icon popup thus closes about 2.65 s after it
                // was shown.
                self->Invoke("OnDestroyMe", 1);
            });
        // Runs over the same half second as the move, so the icon makes one full turn on its way.
        engine::Tweens::LocalRotate(t, Vec3(0, 0, -360), 0.5f, engine::RotateMode::FastBeyond360)
            .SetRelative()
            .SetEase(engine::Ease::Linear)
            .SetDelay(1);
    });
    engine::Tweens::Scale(icon->GetTransform(), Vec3(1), 0.3f).SetEase(engine::Ease::OutBack);
}

void GameGetPopup::SuperOnDestroy() {
    // The page went away mid-announcement: the queue dies with it rather than wait forever.
    if (mFinished) return;
    s_running = false;
    s_icons.clear();
    s_onpopup_over.clear();
    s_index = 0;
}

void GameGetPopup::OnDestroyMe() {
    // Must be set before the object is destroyed: it tells SuperOnDestroy that this is a normal
    // end and the queue has to survive for the next icon.
    mFinished = true;
    engine::Object::Destroy(&GetGameObject());
    OnHidePopup.Raise();
}
