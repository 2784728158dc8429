/*
 * Fits the general animal class to the cups page: Replace and Generate create it through the base
 * templates, and the overrides mostly pass on to base versions.
 */
#pragma once
// The cups page's puppy: it only idles; the page moves and animates it.
#include "game_model/Animal.h"

class P004Scene;

class P004AniAI : public game_model::Animal {
    ENGINE_COMPONENT(P004AniAI, game_model::Animal)
public:
    static P004AniAI* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget) {
        return Animal::Replace<P004AniAI>(key, replaceTarget, autoDesrotyTarget, 1);
    }
    static P004AniAI* Generate(int key, engine::Transform* parent,
                               const engine::Vec3& offset = engine::Vec3(0)) {
        return Animal::Generate<P004AniAI>(key, parent, offset);
    }
    // Set by P004Scene::InitAnimal right after the puppy is created.
    engine::Ref<P004Scene> P004Scene_;
    void SuperAwake() override;
    void SuperStart() override { Animal::SuperStart(); }
    // Calls Entity directly, so no tick code of Animal's own runs.
    void OnTick() override { Entity::OnTick(); }
    static void Describe(engine::TypeBuilder<P004AniAI>&) {}
};
