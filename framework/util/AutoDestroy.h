#pragma once
// Removes its object Delay seconds after its first frame (plus a hundredth). It lives below the
// components library so the sound helpers' timed particle effects can carry it too.
#include "engine/core/Core.h"

class AutoDestroy : public engine::Component {
    ENGINE_COMPONENT(AutoDestroy, engine::Component)
public:
    float Delay = 2;
    void Start() override;
    void DoDestroySelf();
    static void Describe(engine::TypeBuilder<AutoDestroy>& t);
};
