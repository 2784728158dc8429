#pragma once
// The frisbee page's puppy: it idles; the page drives its clips and its turn.
#include "game_model/Animal.h"

class P005Scene;

class P005AniAI : public game_model::Animal {
    ENGINE_COMPONENT(P005AniAI, game_model::Animal)
public:
    static P005AniAI* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget) {
        return Animal::Replace<P005AniAI>(key, replaceTarget, autoDesrotyTarget, 1);
    }
    static P005AniAI* Generate(int key, engine::Transform* parent,
                               const engine::Vec3& offset = engine::Vec3(0)) {
        return Animal::Generate<P005AniAI>(key, parent, offset);
    }
    engine::Ref<P005Scene> P005Scene_;

    // Plays a clip once, then "C_idle" once when it counts as completed.
    void PlayThenIdle(const std::string& clip);

    void OnTick() override { Entity::OnTick(); }
    void SuperAwake() override;
    void SuperStart() override { Animal::SuperStart(); }
    static void Describe(engine::TypeBuilder<P005AniAI>&) {}
};
