/*
 * Registers the touch zone component with the engine's component system.
 */
#include "game_model/TouchAnimation.h"

namespace game_model {

ENGINE_REGISTER(TouchAnimation)

}  // namespace game_model
