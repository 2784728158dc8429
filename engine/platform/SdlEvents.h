#pragma once
// Window events into the input queue; internal to the host.

namespace engine {

struct SdlEventResult {
    bool quit = false;
    bool resized = false;
    int width = 0, height = 0;
    bool focusChanged = false;
    bool focused = true;
};

// Drains SDL's queue: pointer, touch and key events go to the input queue; window
// events come back to the host.
SdlEventResult PumpSdlEvents();

}  // namespace engine
