#pragma once
// Easing curves: Evaluate(ease, t) maps the linear progress t in [0, 1] to the eased
// progress. End points are exact (0 -> 0, 1 -> 1); Back and Elastic overshoot in between.
namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Outside [0, 1] the progress is clamped.
float Evaluate(Ease ease, float t);
// "OutBack" and so on; nullptr for a value out of range.
const char* EaseName(Ease ease);

}  // namespace engine
