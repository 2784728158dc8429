#pragma once
// The heap allocations of whole frames on this thread, split into those inside the drawing
// hook (order 0 of the render phase: the renderer and the GL driver) and the rest (the
// game's logic, animation, physics, navigation and UI). Two hooks of its own bracket the
// drawing hook; making one adds them to the current World.
#include <cstdint>

#include "bench/common/AllocCounter.h"
#include "engine/core/Core.h"

namespace bench {

class FrameAllocs {
public:
    FrameAllocs() : mWorld(engine::World::Current()) {
        mBefore = mWorld.AddHook(
            engine::FramePhase::Render, [this] { mDrawStart = allocs::ThisThread(); }, -1);
        mAfter = mWorld.AddHook(
            engine::FramePhase::Render, [this] { mDrawn += allocs::ThisThread() - mDrawStart; }, 1);
    }
    ~FrameAllocs() {
        mWorld.RemoveHook(mBefore);
        mWorld.RemoveHook(mAfter);
    }
    FrameAllocs(const FrameAllocs&) = delete;
    FrameAllocs& operator=(const FrameAllocs&) = delete;

    // Runs `frame` (one or more whole frames); gives the allocations outside the drawing hook
    // and adds both parts to the totals.
    template <typename Frame>
    int64_t Count(Frame&& frame) {
        const int64_t drawnBefore = mDrawn;
        const allocs::Scope scope;
        frame();
        const int64_t all = scope.Count(), drawn = mDrawn - drawnBefore;
        mLogicTotal += all - drawn;
        return all - drawn;
    }
    int64_t Logic() const { return mLogicTotal; }
    int64_t Drawing() const { return mDrawn; }

private:
    engine::World& mWorld;
    int mBefore = 0, mAfter = 0;
    int64_t mDrawStart = 0, mDrawn = 0, mLogicTotal = 0;
};

}  // namespace bench
