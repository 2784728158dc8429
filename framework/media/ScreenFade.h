#pragma once
// A full-screen cover in a colour, optionally with a picture, drawn by a camera of its own
// over the cameras of lower depth. It sets itself up at its first frame, reports completion
// through a callback, and its user removes it with Release.
#include <functional>
#include <memory>

#include "engine/core/Core.h"

namespace engine {
class Texture;
class Material;
}  // namespace engine

class ScreenFade : public engine::Component {
    ENGINE_COMPONENT(ScreenFade, engine::Component)
public:
    enum class FadeMode { FadeIn = 0, FadeOut = 1 };
    using OnCompleteDelegate = std::function<void(ScreenFade&)>;
    static constexpr const char* kTemplate = "Prefabs/_CameraScreenFade";
    // The layer the cover and its camera use, far from everything the pages draw.
    static constexpr int kLayer = 30;
    // Half the height the cover camera sees. The plain cover is 20 x 20, so this view
    // (5 high) stays inside it up to a 4:1 screen.
    static constexpr float kCoverOrthographicSize = 2.5f;

    engine::Color m_fadeColor = engine::Color::Black();
    std::shared_ptr<engine::Texture> m_texture;
    float m_rotationZ = 0;
    float m_fadeTime = 0;
    float m_waitTime = 0;
    FadeMode m_fadeMode = FadeMode::FadeIn;
    OnCompleteDelegate m_onComplete;

    static ScreenFade* ShowScreenFade(FadeMode mode, engine::Color color,
                                      std::shared_ptr<engine::Texture> texture, float rotationZ,
                                      float time, float waitTime, OnCompleteDelegate onComplete,
                                      float cameraDepth);
    static ScreenFade* ShowScreenFade(FadeMode mode, engine::Color color, float time,
                                      OnCompleteDelegate onComplete, float cameraDepth);
    void ShowScreenFade(FadeMode mode, OnCompleteDelegate onComplete, float time);
    static ScreenFade* CreateScreenFadeObject(float cameraDepth);

    void Release();
    void DoFadeInit();
    void DoFade();
    void OnFadeComplete();
    engine::Coroutine DelayInvokeCallback();

    // The cover's colour as its material holds it now.
    engine::Color CoverColor() const;
    engine::Vec3 CoverScale() const;

    void Start() override;

private:
    engine::Ref<engine::GameObject> mQuad;
    std::shared_ptr<engine::Material> mMaterial;
};
