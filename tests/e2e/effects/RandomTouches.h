#pragma once
// The random input both effect test files play on a demo scene of 480 x 270: presses, moves
// and releases of up to three fingers (some off the screen), wheel turns and, when the demo
// reads keys, presses of the given ones, a frame every few events, then every finger up and
// half a second of frames.
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/TestHost.h"

namespace effects_e2e {

inline void PlayRandomTouches(engine::TestHost& host, unsigned seed, int events,
                              const std::vector<engine::Input::Key>& keys = {}) {
    using engine::Input;
    using engine::PointerAction;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(-20, 500), y(-20, 290);
    // without keys the actions, and so the sequence of a seed, are as they always were
    const int nKeys = int(keys.size());
    std::uniform_int_distribution<int> finger(0, 2), action(0, 9 + nKeys), pause(6, 20);
    bool down[3] = {false, false, false};
    for (int event = 0; event < events;) {
        const int f = finger(rng);
        const int a = action(rng);
        const engine::Vec2 at(x(rng), y(rng));
        if (a == 0 || !down[f]) {
            Input::QueuePointer(f, PointerAction::Down, at);
            down[f] = true;
        } else if (a == 1) {
            Input::QueuePointer(f, PointerAction::Up, at);
            down[f] = false;
        } else if (a == 2) {
            Input::QueueMouseWheel(engine::Vec2(0, at.x > 240 ? 1.0f : -1.0f));
        } else if (a < 3 + nKeys) {
            Input::QueueKey(keys[size_t(a - 3)], true);
            Input::QueueKey(keys[size_t(a - 3)], false);
        } else {
            Input::QueuePointer(f, PointerAction::Move, at);
        }
        if (++event % pause(rng) == 0) host.Frames(1);
    }
    Input::QueueReleaseAll();
    host.Frames(30);
}

// Exceptions the engine's guards caught and logged.
inline int Exceptions(const engine::LogCapture& log) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.find("Exception in") != std::string::npos;
    return n;
}

}  // namespace effects_e2e
