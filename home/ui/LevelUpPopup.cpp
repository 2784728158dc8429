/*
 * Shows a level-up with a cheering puppy and closes either by its button or some time after a
 * touch. Popup stores the values, SuperStart fills the labels and dresses the puppy in an unlit
 * shader, and OnShowedOver schedules the moment from which touches count. Both ways of closing end
 * in Hide with a callback that puts the puppy's own shader back.
 */
#include "home/ui/LevelUpPopup.h"

#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "game_model/Animal.h"

ENGINE_REGISTER(LevelUpPopup)

void LevelUpPopup::Describe(engine::TypeBuilder<LevelUpPopup>& t) {
    t.Method("OnClose", &LevelUpPopup::OnClose)
        .Method("OnOpenTouchEvent", &LevelUpPopup::OnOpenTouchEvent)
        .Method("OnAutoDestroy", &LevelUpPopup::OnAutoDestroy);
}

LevelUpPopup* LevelUpPopup::Popup(int key, int level, int count, std::function<void(int)> onGemGet,
                                  std::function<void(bool)> onGetItemGif) {
    engine::GameObject* go =
        ToolUtils::InstantiatePrefab(kPrefab, engine::GameObject::Find("UI Root"), true);
    if (go == nullptr) return nullptr;
    auto* p = go->AddComponent<LevelUpPopup>();
    // SuperStart writes Level and count into the labels, so the fields are filled before Show
    // opens the box.
    p->aniKey = key;
    p->Level = level;
    p->count = count;
    p->OnGemGet = std::move(onGemGet);
    p->OnGetItemGif = std::move(onGetItemGif);
    p->Show(0, nullptr);
    return p;
}

void LevelUpPopup::SuperStart() {
    PopupBoxBase::SuperStart();
    engine::GameObject* go = &GetGameObject();
    mLevelNum = ToolUtils::FindComponent<engine::UILabel>(go, "LevelNum");
    mGemNumLab = ToolUtils::FindComponent<engine::UILabel>(go, "CoinNum");
    mBtnClose = ToolUtils::FindComponent<engine::UIButton>(go, "BtnClose");
    mPlaceShader = engine::Shader::Find("Unlit/Texture");
    if (mGemNumLab) mGemNumLab->SetText(std::to_string(count));
    if (mLevelNum) mLevelNum->SetText("Lv." + std::to_string(Level));
    if (engine::GameObject* pos = ToolUtils::FindGameObjectByNameInAllChildren(go, "PonyPos"))
        mAnimal = game_model::Animal::Replace(pos);
    if (mAnimal) {
        mAnimal->OnAnimationCompleted.Add([this] { OnAnimationCompleted(); }, this);
        mAnimal->PlayAnimation("A_play", engine::WrapMode::Loop, 0.3f, 0.9f);
        if (auto* r = ToolUtils::FindComponent<engine::Renderer>(&mAnimal->GetGameObject(),
                                                                 "cu_puppy_mesh")) {
            mBody = r;
            if (engine::Material* m = r->GetMaterial()) {
                // The puppy's own shader is kept for RestoreShader before the unlit one replaces
                // it. If the unlit shader was not found, the material is left as it is.
                mShader = m->Shader();
                if (mPlaceShader) m->SetShader(mPlaceShader);
            }
        }
    }
    if (mBtnClose) engine::EventDelegate::Add(mBtnClose->OnClickList, this, "OnClose");
}

// Runs once: the handler is removed first, so completions of the looping idle clip do not restart
// it.
void LevelUpPopup::OnAnimationCompleted() {
    if (mAnimal) {
        mAnimal->OnAnimationCompleted.RemoveOwner(this);
        mAnimal->PlayAnimation("A_idle", engine::WrapMode::Loop, 0.3f, 0.9f);
    }
}

void LevelUpPopup::OnShowedOver() {
    PopupBoxBase::OnShowedOver();
    TouchBoard = ToolUtils::FindComponent<DragObject>(&GetGameObject(), "TouchBoard");
    // A touch during the first 0.8 s has no handler yet, so a tap left over from the previous page
    // does not start the closing.
    Invoke("OnOpenTouchEvent", 0.8f);
}

void LevelUpPopup::OnOpenTouchEvent() {
    mArmed = true;
    if (TouchBoard)
        TouchBoard->OnTouchBegin.Add([this](DragObject* s) { return OnTouchAnyWhereBegin(s); },
                                     this);
}

// Only the first touch counts, because the handler removes itself; further touches do not add
// another timer. A touch 2 s after the popup was shown closes it at about 5 s.
bool LevelUpPopup::OnTouchAnyWhereBegin(DragObject* sender) {
    if (sender != nullptr) {
        sender->OnTouchBegin.RemoveOwner(this);
        sender->RemoveEventFocus();
    }
    Invoke("OnAutoDestroy", 3.0f);
    return true;
}

// Does nothing if the mesh or its first shader was never found, so both closing paths may call it
// without a check.
void LevelUpPopup::RestoreShader() {
    if (!mBody || !mShader) return;
    if (engine::Material* m = mBody->GetMaterial()) m->SetShader(mShader);
}

void LevelUpPopup::OnAutoDestroy() {
    CancelInvoke("OnAutoDestroy");
    // Reported only on the timed path, and before hiding starts; OnClose does not call it.
    if (OnGetItemGif) OnGetItemGif(false);
    engine::Ref<LevelUpPopup> self(this);
    Hide(
        [self] {
            // The popup may be gone when Hide calls back, hence the tested reference.
            if (self) self->RestoreShader();
        },
        true);
}

void LevelUpPopup::OnClose() {
    // Closed by hand: a touch's auto-close, or touches about to count, must not come later.
    CancelInvoke("OnAutoDestroy");
    CancelInvoke("OnOpenTouchEvent");
    if (TouchBoard) TouchBoard->OnTouchBegin.RemoveOwner(this);
    engine::Ref<LevelUpPopup> self(this);
    Hide(
        [self] {
            if (self) self->RestoreShader();
        },
        false);
}
