#pragma once
// The receiving end of the yard's touch surface on a 3D object: the surface sends the
// messages "OnMainTouchClick" and "OnMainTouchDoubleClick" to what it hit, and this turns
// them into events.
#include "engine/core/Core.h"

class MainTouchEventDelegate : public engine::Component {
    ENGINE_COMPONENT(MainTouchEventDelegate, engine::Component)
public:
    engine::Event<void()> OnClick;
    engine::Event<void()> OnDoubleClick;

    void OnMainTouchClick() { OnClick.Raise(); }
    void OnMainTouchDoubleClick() { OnDoubleClick.Raise(); }

    static void Describe(engine::TypeBuilder<MainTouchEventDelegate>& t) {
        t.Method("OnMainTouchClick", &MainTouchEventDelegate::OnMainTouchClick)
            .Method("OnMainTouchDoubleClick", &MainTouchEventDelegate::OnMainTouchDoubleClick);
    }
};
