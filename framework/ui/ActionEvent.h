#pragma once
// The pop-in and pop-out scale animations every popup shares.
#include <functional>

#include "engine/core/Core.h"

class ActionEvent {
public:
    enum class DialogAnimationType { Scale = 0, ScaleEaseBack = 1 };
    using OnActionDialogCompleteDelegate = std::function<void(engine::GameObject*)>;

    // From 0.3 x the current scale back to it; activates go; the callback gets go.
    static void ActionShowDialog(engine::GameObject* go, DialogAnimationType type,
                                 OnActionDialogCompleteDelegate onCompleteCallback);
    // Down to 0.1 x the current scale, then deactivates go before the callback.
    static void ActionHideDialog(engine::GameObject* go, DialogAnimationType type,
                                 OnActionDialogCompleteDelegate onCompleteCallback);
};

// Kept for old callers; it animates exactly like ActionEvent.
class BaseAction {
public:
    enum class DialogAnimationType { Scale = 0, ScaleEaseBack = 1 };
    using OnActionDialogCompleteDelegate = std::function<void(engine::GameObject*)>;

    static void ActionShowDialog(engine::GameObject* go, DialogAnimationType type,
                                 OnActionDialogCompleteDelegate onCompleteCallback);
    static void ActionHideDialog(engine::GameObject* go, DialogAnimationType type,
                                 OnActionDialogCompleteDelegate onCompleteCallback);
};
