#include "game_model/GameSeams.h"

// Known by name to scene data, so a page's own box can stand for either.
ENGINE_REGISTER(game_model::HintBubble)
ENGINE_REGISTER(game_model::GemReceiver)
