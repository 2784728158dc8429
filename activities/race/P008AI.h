#pragma once
// A computer racer: looks ahead for obstacles while it runs and jumps by chance, more
// often when it is behind the player. The race page creates none; a race with rivals would.
#include "activities/race/P008Ani.h"

class P008AI : public P008Ani {
    ENGINE_COMPONENT(P008AI, P008Ani)
public:
    float SafeDistance = 2;
    float JumpMaxDistance = 2;
    engine::Ref<P008Ani> Player;

    static P008AI* Replace(int key, engine::GameObject* go, P008Ani* player,
                           float jumpMaxDistance) {
        P008AI* ai = Animal::Replace<P008AI>(key, go, true, 1);
        if (ai != nullptr) {
            ai->Player = player;
            ai->JumpMaxDistance = jumpMaxDistance;
        }
        return ai;
    }

    void SuperStart() override { P008Ani::SuperStart(); }
    bool CanSpeedUp() override;
    void OnRushUpdate(Tarvex::Stage& s) override;
    void OnRankingEnter(Tarvex::Stage& s) override;
    // Looks JumpMaxDistance ahead along +x for an obstacle; jumps when one is there and
    // the draw allows, else forgets that obstacle for good.
    void Jump(float probability);

    static void Describe(engine::TypeBuilder<P008AI>& t);
};
