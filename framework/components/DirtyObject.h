#pragma once
// Base of everything that redraws itself from its data: Dirty() only marks it, and Refresh()
// runs once in the next Update however many marks came in between. It starts dirty, so
// every subclass draws itself in its first frame.
#include "engine/core/Core.h"

class DirtyObject : public engine::Component {
    ENGINE_COMPONENT(DirtyObject, engine::Component)
public:
    bool IsDirty() const { return mIsDirty; }
    void SetIsDirty(bool dirty) { mIsDirty = dirty; }
    void Dirty() { mIsDirty = true; }

    // Subclasses that need Update of their own call this first.
    void Update() override;

    // Owners may redraw at once instead of waiting for the next Update.
    virtual void Refresh() {}

    static void Describe(engine::TypeBuilder<DirtyObject>& t);

private:
    bool mIsDirty = true;
};
