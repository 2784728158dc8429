/*
 * Forwards the two platform notices to BaseApplication, and drops them while no application object
 * exists.
 */
#include "framework/app/NativeDelegate.h"

#include "framework/app/BaseApplication.h"

ENGINE_REGISTER(NativeDelegate)

void NativeDelegate::Describe(engine::TypeBuilder<NativeDelegate>& t) {
    // The platform looks these methods up by string, so the names must stay exactly as its
    // messages spell them.
    t.Method("ApplicationWillEnterForeground", &NativeDelegate::ApplicationWillEnterForeground)
        .Method("ApplicationDidEnterBackground", &NativeDelegate::ApplicationDidEnterBackground);
}

void NativeDelegate::ApplicationWillEnterForeground() {
    if (auto* app = BaseApplication::AppInstance()) app->OnApplicationWillEnterForeground();
}

void NativeDelegate::ApplicationDidEnterBackground() {
    if (auto* app = BaseApplication::AppInstance()) app->OnApplicationDidEnterBackground();
}
