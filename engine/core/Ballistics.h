#pragma once
// The vertical part of a thrown body's flight under constant gravity.
namespace engine::math {

// A body thrown straight up (a negative speed throws it down) under `gravity` (> 0) that must
// come down through `height` above its start: its launch speed, raised where it could not
// reach that height, and the seconds until it falls back through it.
struct VerticalThrow {
    float speed = 0;
    float time = 0;
};
VerticalThrow SolveVerticalThrow(float height, float gravity, float speed);

}  // namespace engine::math
