/*
 * Plays the puppy's clips in answer to the scene's swipe events. InitEvent subscribes to the scene
 * stored by P007Scene_, and each trick or reaction plays a one-shot clip, then uses OnceCompleted
 * to fall back to the looping A_idle. The opening trick also raises OnEventSpcCompleted, which the
 * scene waits for before it shows the arrows. The event receiver is separate and passes its calls
 * on to its own listeners.
 */
#include "activities/arrows/P007Pony.h"

#include <memory>

#include "activities/arrows/P007Scene.h"
#include "engine/anim/Anim.h"
#include "engine/core/Random.h"

ENGINE_REGISTER(P007Pony)
ENGINE_REGISTER(P007EventReceiver)

using engine::WrapMode;

void P007Pony::OnceCompleted(std::function<void()> handler) {
    // Add returns the token only after the lambda is built, so the lambda holds a shared slot that
    // is filled in afterwards and read when a clip completes.
    auto token = std::make_shared<engine::Event<void()>::Token>();
    *token = OnAnimationCompleted.Add(
        [this, token, handler] {
            // Taken off before the handler runs, so a completion raised from inside the handler
            // can't call it again.
            OnAnimationCompleted.Remove(*token);
            handler();
        },
        this);
}

P007Scene* P007Pony::P007Scene_() const {
    return mScene.Get();
}

void P007Pony::P007Scene_(P007Scene* scene) {
    mScene = scene;
}

void P007Pony::OnDestroy() {
    // The handlers hold a bare this, so they must leave the scene's events before the pony goes;
    // the Ref is empty when the scene went first.
    if (mScene) {
        P007Scene& s = *mScene;
        for (auto* e : {&s.OnFlyMoveUp, &s.OnFlyMoveDown, &s.OnFlyMoveRight, &s.OnFlyMoveLeft})
            e->RemoveOwner(this);
        s.OnEventFlyMiss.RemoveOwner(this);
        s.OnEventFlySuccess.RemoveOwner(this);
    }
}

void P007Pony::InitEvent() {
    // Needs the scene set beforehand; without one nothing is subscribed.
    if (!mScene) return;
    P007Scene& s = *mScene;
    s.OnFlyMoveUp.Add([this](DragObject* d) { OnFlyMoveUp(d); }, this);
    s.OnFlyMoveDown.Add([this](DragObject* d) { OnFlyMoveDown(d); }, this);
    s.OnFlyMoveRight.Add([this](DragObject* d) { OnFlyMoveRight(d); }, this);
    s.OnFlyMoveLeft.Add([this](DragObject* d) { OnFlyMoveLeft(d); }, this);
    s.OnEventFlyMiss.Add([this] { OnEventFlyMiss(); }, this);
    s.OnEventFlySuccess.Add([this] { OnEventFlySuccess(); }, this);
}

void P007Pony::FlyStart() {
    PlayAnimation("C_idle", WrapMode::Loop, 0.3f, 0.6f);
}

void P007Pony::PonyFlySpc() {
    PlayAnimation("A_play", WrapMode::Once, 0.6f, 0.6f);
    OnceCompleted([this] { OnAniFlySpcCompleted(); });
}

void P007Pony::OnAniFlySpcCompleted() {
    // Idle is started before the event, so a listener that plays another clip has the last word.
    PlayAnimation("A_idle", WrapMode::Loop, 0.1f, 0.9f);
    OnEventSpcCompleted.Raise();
}

void P007Pony::OnEventFlyMiss() {
    PlayAnimation("A_cry", WrapMode::Once, 0.1f, 0.9f);
    OnceCompleted([this] { OnAniDizzyCompleted(); });
}

void P007Pony::OnAniDizzyCompleted() {
    PlayAnimation("A_idle", WrapMode::Loop, 0.3f, 0.9f);
}

bool P007Pony::HasClip(const std::string& name) const {
    engine::Animation* player = ClipPlayer();
    return player != nullptr && player->GetClip(name) != nullptr;
}

void P007Pony::OnEventFlySuccess() {
    // Three draws, one clip: the middle one reports a model without it.
    if (engine::Random::Range(1, 4) == 2 && !HasClip("A_play")) {
        engine::Log::Error(kMissingPlayError);
        return;
    }
    PlayAnimation("A_play", WrapMode::Once, 0.1f, 0.9f);
    OnceCompleted([this] { OnEventFlyAniCompleted(); });
}

void P007Pony::OnEventFlyAniCompleted() {
    PlayAnimation("A_idle", WrapMode::Loop, 0.1f, 0.9f);
}

void P007EventReceiver::Describe(engine::TypeBuilder<P007EventReceiver>& t) {
    t.Setting("BehaviourTarget", &P007EventReceiver::BehaviourTarget)
        .Method("AER_Action", &P007EventReceiver::AER_Action)
        .Method("ShowJumpBtnAction", &P007EventReceiver::ShowJumpBtnAction)
        .Method("AER_PlayAnimation", &P007EventReceiver::AER_PlayAnimation);
}

void P007EventReceiver::AER_Action(std::string param) {
    if (!OnEventJump.Empty()) OnEventJump.Raise(param);
}

void P007EventReceiver::ShowJumpBtnAction(std::string param) {
    if (!OnEventShowJumpBtn.Empty()) OnEventShowJumpBtn.Raise(param);
}

void P007EventReceiver::AER_PlayAnimation(std::string animationName) {
    if (!BehaviourTarget) return;
    auto* player = BehaviourTarget->GetComponent<engine::Animation>();
    if (player == nullptr) return;
    player->CrossFade(animationName, 0.1f);
    player->SetWrapMode(engine::WrapMode::Loop);
}
