#pragma once
// The selected puppy as a racer: a little play before it sets off, and a happy play on the
// podium.
#include "activities/race/P008Ani.h"

class P008Player : public P008Ani {
    ENGINE_COMPONENT(P008Player, P008Ani)
public:
    static P008Player* Replace(int key, engine::GameObject* go) {
        return Animal::Replace<P008Player>(key, go, true, 1);
    }
    void SuperStart() override { P008Ani::SuperStart(); }
    void OnReadyEnter(Tarvex::Stage& s) override;
    void OnReadyExit(Tarvex::Stage& s) override;
    void OnRankingEnter(Tarvex::Stage& s) override;
    static void Describe(engine::TypeBuilder<P008Player>&) {}
};
