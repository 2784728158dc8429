#include "framework/components/DirtyObject.h"

void DirtyObject::Update() {
    if (!mIsDirty) return;
    Refresh();
    // A mark made by Refresh itself is part of this redraw.
    mIsDirty = false;
}

void DirtyObject::Describe(engine::TypeBuilder<DirtyObject>& t) {
    t.Method("Dirty", &DirtyObject::Dirty);
}

ENGINE_REGISTER(DirtyObject)
