#pragma once
// A call after some milliseconds on a timer thread. The callback must not touch engine
// objects: it runs off the main thread.
#include <functional>

namespace MyHelper {

class Helper {
public:
    // dueTime: 0 runs now on this thread, -1 never, below -1 throws std::out_of_range; an
    // empty callback throws std::invalid_argument. The callback's own errors are written to
    // standard output and go no further.
    static void DelayDo(int dueTime, std::function<void()> callback);
};

}  // namespace MyHelper
