#pragma once
// The arrow-swipe puppy: an opening trick before the first row, a happy hop after each
// finished row and a whimper after a wrong swipe. It only answers the page's events.
#include <functional>
#include <string>

#include "game_model/Animal.h"

class DragObject;
class P007Scene;

class P007Pony : public game_model::Animal {
    ENGINE_COMPONENT(P007Pony, game_model::Animal)
public:
    using PonyEvent = engine::Event<void()>;
    static constexpr const char* kMissingPlayError = "flyPreform_01动画不存在!!";

    static P007Pony* Generate(int key, engine::Transform* parent,
                              const engine::Vec3& offset = engine::Vec3(0)) {
        return Animal::Generate<P007Pony>(key, parent, offset);
    }
    static P007Pony* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget) {
        return Animal::Replace<P007Pony>(key, replaceTarget, autoDesrotyTarget, 1);
    }

    PonyEvent OnEventSpcCompleted;

    P007Scene* P007Scene_() const;
    void P007Scene_(P007Scene* scene);

    void Init() {
        InitEvent();
        InitPos();
    }
    void InitEvent();
    void InitPos() {}
    void FlyStart();
    void PonyFlySpc();

    void OnFlyMoveUp(DragObject*) {}
    void OnFlyMoveDown(DragObject*) {}
    void OnFlyMoveRight(DragObject*) {}
    void OnFlyMoveLeft(DragObject*) {}
    void OnEventFlyMiss();
    void OnEventFlySuccess();

    // Runs handler once, at the next completion of a clip; it removes only itself, so
    // reactions that overlap each get their turn.
    void OnceCompleted(std::function<void()> handler);

    void SuperAwake() override { Animal::SuperAwake(); }
    void SuperStart() override { Animal::SuperStart(); }
    void OnTick() override { Entity::OnTick(); }
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<P007Pony>&) {}

private:
    void OnAniFlySpcCompleted();
    void OnAniDizzyCompleted();
    void OnEventFlyAniCompleted();
    bool HasClip(const std::string& name) const;
    engine::Ref<P007Scene> mScene;
};

// Relays clip events to whoever listens, and starts a looping clip on another object.
class P007EventReceiver : public engine::Component {
    ENGINE_COMPONENT(P007EventReceiver, engine::Component)
public:
    using Event = engine::Event<void(const std::string&)>;
    Event OnEventJump;
    Event OnEventShowJumpBtn;
    engine::Ref<engine::GameObject> BehaviourTarget;

    void AER_Action(std::string param);
    void ShowJumpBtnAction(std::string param);
    void AER_PlayAnimation(std::string animationName);
    static void Describe(engine::TypeBuilder<P007EventReceiver>& t);
};
