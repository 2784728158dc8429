#pragma once
// An obstacle of the race track: a model from the obstacle table with the component of its
// kind. The object is named by its table key; a runner that runs into it reads the row to
// pick its impact and tells it to leave the map, which takes its collider and its pickup.
#include <string>

#include "engine/core/Core.h"
#include "framework/util/ToolUtils.h"
#include "game_model/tables/P008ObstacleTemplate.h"

class P008Obstacle : public engine::Component {
    ENGINE_COMPONENT(P008Obstacle, engine::Component)
public:
    static constexpr const char* kLayer = "Obstacle";
    static constexpr const char* kPickupName = "SpeedUp";

    int Key = 0;
    const game_model::P008ObstacleTemplate* Template = nullptr;

    // The row's model under parent (taking its layer), named by the key, carrying T.
    template <class T>
    static T* Create(const std::string& obsKey, engine::GameObject* parent) {
        engine::GameObject* go = CloneModel(obsKey, parent);
        return go ? go->AddComponent<T>() : nullptr;
    }
    template <class T>
    static T* Replace(const std::string& obsKey, engine::GameObject* replaceObj) {
        if (replaceObj == nullptr) return nullptr;
        engine::Transform* parent = replaceObj->GetTransform().Parent();
        T* obs = Create<T>(obsKey, parent ? &parent->GetGameObject() : nullptr);
        if (obs != nullptr) CopyPlace(*replaceObj, obs->GetGameObject());
        engine::Object::Destroy(replaceObj);
        return obs;
    }
    // The whole number an object name stands for; false for any other name.
    static bool ParseKey(const std::string& name, int& key);

    virtual void SuperStart() {}
    virtual void SuperAwake() {}
    virtual void SuperUpdate() {}
    // Loses its collider and its pickup; a runner calls it on impact.
    virtual void OnLeaveMap();
    void HitMe() { OnLeaveMap(); }

    void Awake() override;
    void Start() override { SuperStart(); }
    void Update() override { SuperUpdate(); }

    static void Describe(engine::TypeBuilder<P008Obstacle>& t);

private:
    static engine::GameObject* CloneModel(const std::string& obsKey, engine::GameObject* parent);
    static void CopyPlace(const engine::GameObject& from, engine::GameObject& to);
};

namespace game_model {
class Entity;
}

// A hurdle: holds the racer for a moment.
class P008FenceObs : public P008Obstacle {
    ENGINE_COMPONENT(P008FenceObs, P008Obstacle)
public:
    engine::Ref<game_model::Entity> mEntity;
    static P008FenceObs* Create(const std::string& obsKey, engine::GameObject* parent) {
        return P008Obstacle::Create<P008FenceObs>(obsKey, parent);
    }
    void SuperStart() override;
    void OnLeaveMap() override { P008Obstacle::OnLeaveMap(); }
    static void Describe(engine::TypeBuilder<P008FenceObs>&) {}
};

// A whirlwind or ring of particles: slows the racer.
class P008ParticleObs : public P008Obstacle {
    ENGINE_COMPONENT(P008ParticleObs, P008Obstacle)
public:
    static P008ParticleObs* Create(const std::string& obsKey, engine::GameObject* parent) {
        return P008Obstacle::Create<P008ParticleObs>(obsKey, parent);
    }
    void OnLeaveMap() override { P008Obstacle::OnLeaveMap(); }
    static void Describe(engine::TypeBuilder<P008ParticleObs>&) {}
};

// A snow cloud: the racer runs through it in a puff of snow.
class P008CloudObs : public P008Obstacle {
    ENGINE_COMPONENT(P008CloudObs, P008Obstacle)
public:
    static constexpr const char* kSnowEffect = "SnowCloud";
    static P008CloudObs* Create(const std::string& obsKey, engine::GameObject* parent) {
        return P008Obstacle::Create<P008CloudObs>(obsKey, parent);
    }
    void OnLeaveMap() override;
    static void Describe(engine::TypeBuilder<P008CloudObs>&) {}
};
