#pragma once
// Names a puppy model's clips by role, so behaviour code plays roles ("walk", "sleep")
// rather than clip names. Every field is a setting of the model's stored template.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Settings.h"

namespace game_model {

class AniTags : public engine::Component {
    ENGINE_COMPONENT(AniTags, engine::Component)
public:
    std::vector<std::string> _idleAnimations;  // rotated while resting
    std::vector<std::string> _lockAnimations;  // rotated while locked
    std::string AniIdel1;                      // base idle
    std::string AniIdel2;
    std::string AniIdel3;
    std::string AniWalk;
    std::string AniRun;
    std::string AniSleep;  // lying down
    std::string AniCry;
    std::string AniEat;
    std::string AniJump;
    std::string AtoB;  // standing to sitting; also played while a called puppy waits
    std::string BtoA;  // back up again
    std::string CtoSleep;
    std::string AniPlay;
    float Scale = 1.0f;
    std::string SpineName;

    static void Describe(engine::TypeBuilder<AniTags>& t);
};

}  // namespace game_model
