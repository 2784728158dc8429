#pragma once
// Marks a part of a puppy model as a touch zone: stroking it longer than TouchValue (UI
// units) makes the puppy play AniamtionName. The part needs a collider to be hit.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Settings.h"

namespace game_model {

class TouchAnimation : public engine::Component {
    ENGINE_COMPONENT(TouchAnimation, engine::Component)
public:
    std::string AniamtionName;  // the game's own spelling, kept for its data
    float TouchValue = 300.0f;

    static void Describe(engine::TypeBuilder<TouchAnimation>& t) {
        t.Setting("AniamtionName", &TouchAnimation::AniamtionName)
            .Setting("TouchValue", &TouchAnimation::TouchValue);
    }
};

}  // namespace game_model
