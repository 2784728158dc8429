#pragma once
// Receives the phone platform's foreground and background notices by name on
// "_LibraryVantor_" and hands them to the application object.
#include "engine/core/Component.h"
#include "engine/core/Settings.h"

class NativeDelegate : public engine::Component {
    ENGINE_COMPONENT(NativeDelegate, engine::Component)
public:
    void ApplicationWillEnterForeground();
    void ApplicationDidEnterBackground();
    static void Describe(engine::TypeBuilder<NativeDelegate>& t);
};
