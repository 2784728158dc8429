#pragma once
// The snapshot panel's button handler: save to the album, share, or close.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Core.h"

namespace engine {
class Texture;
}

class Snapshot : public engine::Component {
    ENGINE_COMPONENT(Snapshot, engine::Component)
public:
    // The page root closes the panel's state when this is raised.
    engine::Event<void()> OnClickClose;

    // Called by name from the frame buttons with the button's name.
    void OnSnapshotButtonClick(std::string buttonName);

    static void Describe(engine::TypeBuilder<Snapshot>& t);
};

// Sharing: the desktop has no share sheet, so a share only logs.
class WvtNativeShare : public engine::Component {
    ENGINE_COMPONENT(WvtNativeShare, engine::Component)
public:
    using OnShareSuccess = std::function<void(const std::string& platform)>;
    using OnShareCancel = std::function<void(const std::string& platform)>;
    OnShareSuccess onShareSuccess;
    OnShareCancel onShareCancel;

    static WvtNativeShare* Instance();

    void ShareWithNative();
    void NativeShare(const std::string& text, const std::shared_ptr<engine::Texture>& texture);
    void OnNativeShareSuccess(std::string result);
    void OnNativeShareCancel(std::string result);

    void Awake() override;
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<WvtNativeShare>& t);

private:
    engine::Coroutine ShareAtEndOfFrame();
    static inline engine::Ref<WvtNativeShare> sInstance;
};
