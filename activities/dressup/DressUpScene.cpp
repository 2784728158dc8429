/*
 * Connects the puppy, the dress chest and the Ok button, and keeps a repeating hint sound going.
 * SuperStart creates the puppy before the chest because the chest is generated for it. Finished
 * clips choose the next clip: one handler stays for the whole page, and a second, tracked by
 * mTouchReaction, serves a single reaction. Touches on the puppy and events from the chest restart
 * the hint timer, and mDogRotateAngle carries the turntable angle between drags.
 */
#include "activities/dressup/DressUpScene.h"

#include "activities/dressup/DressChest.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "game_model/Animal.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(DressUpScene)

using engine::GameObject;
using engine::Vec3;
using game_model::Animal;
using game_model::AniTags;
using game_model::GameManager;

// Invoke and EventDelegate look methods up by these strings, so renaming one means changing its
// callers too.
void DressUpScene::Describe(engine::TypeBuilder<DressUpScene>& t) {
    t.Setting("Art", &DressUpScene::Art)
        .Setting("UIRoot", &DressUpScene::UIRoot)
        .Method("OnClickGoback", &DressUpScene::OnClickGoback)
        .Method("OnHintVoice", &DressUpScene::OnHintVoice);
}

GameObject* DressUpScene::FindInArt(const char* name) const {
    GameObject* go = ToolUtils::FindGameObjectByNameInAllChildren(Art.Get(), name);
    if (go == nullptr) engine::Log::Error(std::string("DressUpScene: the scene has no ") + name);
    return go;
}

void DressUpScene::SuperAwake() {
    PMiniGame::SuperAwake();
}

void DressUpScene::InitGame() {
    PMiniGame::InitGame();
}

void DressUpScene::SuperStart() {
    PMiniGame::SuperStart();
    InitDog();
    InitDressChest();
    InitOkBtn();
    WaitHintVoice();
}

// The role is a pointer to a member, so Tag(&AniTags::AniCry) reads the AniCry string of the
// current puppy. Without a puppy or tags it returns an empty string, which PlayRole ignores.
std::string DressUpScene::Tag(std::string AniTags::*role) const {
    if (!mDog || !mDog->mAniTags) return {};
    return (*mDog->mAniTags).*role;
}

void DressUpScene::PlayRole(const std::string& clip, engine::WrapMode wm, float fade) {
    if (mDog && !clip.empty()) mDog->PlayAnimation(clip, wm, fade, 0.9f);
}

void DressUpScene::SetDogCollider(bool on) {
    if (!mDog) return;
    if (auto* c = mDog->GetGameObject().GetComponent<engine::Collider>()) c->SetEnabled(on);
}

void DressUpScene::InitDog() {
    GameObject* pos = FindInArt("DogPos");
    if (pos == nullptr) return;
    mDog = Animal::Replace(GameManager::Instance().SelectedAniKey, pos, true, 1);
    // Without a puppy the page still runs: the later steps test mDog before using it.
    if (!mDog) return;
    mDog->CurShadowType = Animal::ShadowType::Plane;
    PlayRole(Tag(&AniTags::AniIdel2), engine::WrapMode::Loop, 0);
    // This handler is never removed here; it keeps the puppy moving from one clip to the next.
    mDog->OnAnimationCompletedWithName.Add(
        [this](const std::string& name, game_model::Entity*, int loops) {
            OnDogAnimationCompleted(name, loops);
        },
        this);
    mDog->GetTransform().SetLocalEulerAngles(Vec3(0, mDogRotateAngle, 0));
    auto* touch = mDog->GetGameObject().AddComponent<DragObject>();
    // The puppy must stay on its spot; OnDogMoving turns the finger's movement into rotation
    // instead.
    touch->CanDragMove = false;
    touch->NoTouchEffect = true;
    touch->OnTouchBegin.Add([this](DragObject* d) { return OnTouchDogBegin(d); }, this);
    touch->OnTouchEnd.Add([this](DragObject* d) { return OnTouchDogEnd(d); }, this);
    touch->OnMoving.Add([this](DragObject* d, engine::Vec2 v) { return OnDogMoving(d, v); }, this);
}

void DressUpScene::InitDressChest() {
    mDressChest = DressChest::Generate(mDog.Get());
    if (!mDressChest) return;
    // The chest's callbacks hold a Ref, not a bare this, so they can test whether the scene still
    // exists when they run.
    const engine::Ref<DressUpScene> self(this);
    mDressChest->OnSwapDressLocation = [self] {
        if (!self) return;
        self->ResetDogLookat();
        self->WaitHintVoice();
    };
    mDressChest->OnSelectDress = [self] {
        if (!self) return;
        if (self->mBtnOk) {
            // The button is activated at the first choice only, but the star effect is created at
            // each one.
            if (!self->mBtnOk->ActiveSelf()) self->mBtnOk->SetActive(true);
            ToolUtils::InstantiatePrefab("Particles/Star/Star_05", self->mBtnOk.Get(), true);
        }
        self->WaitHintVoice();
    };
}

void DressUpScene::InitOkBtn() {
    mBtnOk = ToolUtils::FindGameObjectByNameInAllChildren(UIRoot.Get(), "Ok");
    if (!mBtnOk) {
        engine::Log::Error("DressUpScene: the scene has no Ok");
        return;
    }
    if (auto* button = mBtnOk->GetComponent<engine::UIButton>())
        engine::EventDelegate::Add(button->OnClickList, this, "OnClickGoback");
    // Hidden until OnSelectDress activates it, so the page cannot be finished with Ok before a
    // dress is chosen.
    mBtnOk->SetActive(false);
}

void DressUpScene::WaitHintVoice() {
    // Cancelling first keeps a single pending call. A touch 5 seconds into the wait moves the hint
    // to 13 seconds, where a second timer would otherwise still fire at 8.
    CancelInvoke("OnHintVoice");
    Invoke("OnHintVoice", kHintInterval);
}

void DressUpScene::OnHintVoice() {
    Common::StopSoundEffect("Common:Dogbark");
    Common::PlaySoundEffect("Common:Dogbark");
    // Each hint schedules the next, so the sound repeats until WaitHintVoice restarts the wait.
    Invoke("OnHintVoice", kHintInterval);
}

bool DressUpScene::OnTouchDogBegin(DragObject* /*sender*/) {
    mTouchDogMoved = false;
    return false;
}

bool DressUpScene::OnDogMoving(DragObject* /*sender*/, engine::Vec2 delta) {
    // A drag of 30 to the right adds 30 / -3 = -10, turning 180 into 170. The angle is summed in
    // the field, not read from the transform, so killing a half-finished tween below loses no
    // rotation.
    mDogRotateAngle += delta.x / -3.0f;
    if (mDog) {
        engine::Transform& t = mDog->GetTransform();
        engine::Tweens::Kill(&t);
        engine::Tweens::LocalRotate(t, Vec3(0, mDogRotateAngle, 0), 0.15f);
    }
    mTouchDogMoved = true;
    WaitHintVoice();
    return false;
}

void DressUpScene::ResetDogLookat() {
    // The stored angle must be reset along with the puppy, or the next drag would jump back to the
    // old one.
    mDogRotateAngle = 180;
    if (!mDog) return;
    // Touches are off during the turn, since a drag would kill the tween whose completion switches
    // the collider on again.
    SetDogCollider(false);
    engine::Transform& t = mDog->GetTransform();
    engine::Tweens::Kill(&t);
    const engine::Ref<DressUpScene> self(this);
    engine::Tweens::LocalRotate(t, Vec3(0, 180, 0), 0.6f)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([self] {
            if (self) self->SetDogCollider(true);
        });
}

bool DressUpScene::OnTouchDogEnd(DragObject* /*sender*/) {
    if (!mTouchDogMoved && mDog) {
        const bool cry = engine::Random::Range(0, 2) == 0;
        PlayRole(Tag(cry ? &AniTags::AniCry : &AniTags::AniPlay), engine::WrapMode::Loop, 0.15f);
        // One reaction at a time: a handler left from an earlier one is replaced.
        if (mTouchReaction != 0) mDog->OnAnimationCompletedWithName.Remove(mTouchReaction);
        // The returned token lets this handler be removed alone, leaving the permanent one from
        // InitDog in place.
        mTouchReaction = mDog->OnAnimationCompletedWithName.Add(
            [this](const std::string& name, game_model::Entity*, int) {
                OnTouchDogAnimationCompleted(name);
            },
            this);
        // No second tap can arrive until OnTouchDogAnimationCompleted switches the collider on
        // again.
        SetDogCollider(false);
    }
    WaitHintVoice();
    return true;
}

void DressUpScene::OnTouchDogAnimationCompleted(const std::string& name) {
    if (name == "B_paw")
        PlayRole(Tag(&AniTags::BtoA), engine::WrapMode::Once, 0.1f);
    else
        PlayRole(Tag(&AniTags::AniIdel2), engine::WrapMode::Loop, 0.1f);
    SetDogCollider(true);
    if (mDog && mTouchReaction != 0) mDog->OnAnimationCompletedWithName.Remove(mTouchReaction);
    // Zero means that no reaction handler is held, and both places that add one test for it.
    mTouchReaction = 0;
}

void DressUpScene::OnDogAnimationCompleted(const std::string& name, int loopTimes) {
    if (name == "A_idle") {
        // Other loop counts change nothing, so the idle clip keeps looping until its count is 2.
        if (loopTimes == 2) {
            const bool cry = engine::Random::Range(0, 2) == 0;
            PlayRole(Tag(cry ? &AniTags::AniCry : &AniTags::AniPlay), engine::WrapMode::Loop, 0.1f);
        }
    } else if (name == "B_paw") {
        PlayRole(Tag(&AniTags::BtoA), engine::WrapMode::Once, 0.1f);
        // One field can hold only one token. If a tap's handler is still registered, adding
        // another would overwrite its token and leave it impossible to remove.
        if (mDog && mTouchReaction == 0)
            mTouchReaction = mDog->OnAnimationCompletedWithName.Add(
                [this](const std::string& n, game_model::Entity*, int) {
                    OnTouchDogAnimationCompleted(n);
                },
                this);
    } else if (name == "A_cry") {
        Common::StopSoundEffect("Common:Dogbark");
        Common::PlaySoundEffect("Common:Dogbark");
        PlayRole(Tag(&AniTags::AniIdel2), engine::WrapMode::Loop, 0.1f);
    } else {
        // A clip not named above falls back to an idle loop, so the puppy does not freeze on its
        // last frame.
        PlayRole(Tag(&AniTags::AniIdel1), engine::WrapMode::Loop, 0.1f);
    }
}

void DressUpScene::OnClickGoback() {
    PMiniGame::OnClickGoback();
    const int exp = engine::Random::Range(1, 6);
    const int gems = engine::Random::Range(1, 3);
    CompleteGame(0.6f, exp, gems);
    Common::PlaySoundEffect("Common:Click001");
}

void DressUpScene::OnNotityGetFree(const std::string& /*getFreeLockKey*/, int /*rewarded*/) {
    // Both arguments are ignored: the whole chest is refreshed, whichever item was unlocked.
    if (mDressChest) mDressChest->RefreshAllDressItems();
}
