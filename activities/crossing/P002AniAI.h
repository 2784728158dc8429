/*
 * Gives the page a typed puppy, made either under a parent by Generate or in place of an existing
 * object by Replace.
 */
#pragma once
// The puppy of the road-crossing page: the runner's player carries it and plays its clips.
#include "game_model/Animal.h"

class P002Scene;

class P002AniAI : public game_model::Animal {
    ENGINE_COMPONENT(P002AniAI, game_model::Animal)
public:
    // Set by P002Scene::InitAni after Generate returns, so it is still empty while the puppy is
    // being made.
    engine::Ref<P002Scene> P002Scene_;

    static P002AniAI* Generate(int key, engine::Transform* parent,
                               const engine::Vec3& offset = engine::Vec3(0)) {
        return Animal::Generate<P002AniAI>(key, parent, offset);
    }
    static P002AniAI* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget) {
        return Animal::Replace<P002AniAI>(key, replaceTarget, autoDesrotyTarget, 1);
    }

    void SuperAwake() override;
    void SuperStart() override { Animal::SuperStart(); }
    static void Describe(engine::TypeBuilder<P002AniAI>&) {}
};
