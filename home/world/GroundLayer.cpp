// The yard's ground layer, known as soon as the library loads so the scene can name it.
#include "engine/core/GameObject.h"

namespace {

[[maybe_unused]] const bool kGroundLayer = [] {
    engine::Layers::Define(11, "Ground");
    return true;
}();

}  // namespace
