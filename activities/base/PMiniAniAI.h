#pragma once
// A bystander puppy: idles beside the play area and now and then sits down and gets up.
#include <functional>

#include "game_model/Animal.h"

class PMiniAniAI : public game_model::Animal {
    ENGINE_COMPONENT(PMiniAniAI, game_model::Animal)
public:
    static PMiniAniAI* Generate(int key, engine::Transform* parent,
                                const engine::Vec3& offset = engine::Vec3(0)) {
        return Animal::Generate<PMiniAniAI>(key, parent, offset);
    }
    static PMiniAniAI* Replace(int key, engine::GameObject* replaceTarget, bool autoDesrotyTarget) {
        return Animal::Replace<PMiniAniAI>(key, replaceTarget, autoDesrotyTarget, 1);
    }

    // Seconds of the first decision and of the period, drawn once per puppy.
    int FirstDelay() const { return mFirstDelay; }
    int Period() const { return mPeriod; }

    void SuperAwake() override;
    void SuperStart() override { Animal::SuperStart(); }
    void OnTick() override { Entity::OnTick(); }
    void WaitForSitDown();
    static void Describe(engine::TypeBuilder<PMiniAniAI>& t);

protected:
    void StartPlayAnimation();
    void OnAniSitDownCompleted();
    void OnAniAtoBCompleted();
    void OnAniBarkCompleted();

private:
    // A completion handler that removes only itself when it runs.
    void OnceCompleted(void (PMiniAniAI::*handler)());
    int mFirstDelay = 0;
    int mPeriod = 0;
};
