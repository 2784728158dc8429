// The game's own named layers, known as soon as the game model is loaded so scene data and
// code can name them.
#include "engine/core/GameObject.h"

namespace {

[[maybe_unused]] const bool kGameLayers = [] {
    engine::Layers::Define(8, "CHAR");
    engine::Layers::Define(9, "Bubble");
    engine::Layers::Define(10, "Obstacle");
    return true;
}();

}  // namespace
