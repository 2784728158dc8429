#pragma once
// The arrow-swipe page's result popup: the cups-by-time popup under the right-hand anchor.
#include "activities/base/EvalutePopup.h"

class P007EvalutePopup : public EvalutePopup {
    ENGINE_COMPONENT(P007EvalutePopup, EvalutePopup)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/P007/EvaluatePopup";
    // Under "UI Root/Screen_Right"; hidden until shown.
    static P007EvalutePopup* Generate();
    static void Describe(engine::TypeBuilder<P007EvalutePopup>&) {}
};
