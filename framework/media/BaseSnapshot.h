#pragma once
// The snapshot frame: shows a photo in its picture widget, stretched to the photo's aspect,
// behind a black cover for a moment; its buttons save, share or close.
#include <memory>
#include <string>

#include "engine/core/Core.h"

namespace engine {
class Texture;
class UITexture;
class AudioClip;
}  // namespace engine
class ScreenFade;

class BaseSnapshot : public engine::Component {
    ENGINE_COMPONENT(BaseSnapshot, engine::Component)
public:
    static BaseSnapshot* Current() { return sCurrent.Get(); }

    engine::Ref<engine::GameObject> ButtonClickTarget;
    std::string ButtonClickTargetMethod;
    engine::AssetPath ButtonClickAudioClip;

    void ShowSnapshot(std::shared_ptr<engine::Texture> texture);
    void CloseSnapshot();
    void SetSnapshotVisible();
    void OnCameraEffectComplete(ScreenFade& fade);
    // Click handler of every frame button; the button is the one the widget kit reports.
    void OnButtonClick();
    void OnButtonClickNamed(const std::string& buttonName);

    int TextureMaxWidth() const { return m_textureMaxWidth; }
    int TextureMaxHeight() const { return m_textureMaxHeight; }

    void Awake() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<BaseSnapshot>& t);

private:
    static inline engine::Ref<BaseSnapshot> sCurrent;
    engine::Ref<engine::UITexture> m_maskSprite;
    engine::Ref<engine::GameObject> m_snapshotBgTransform;
    engine::Ref<engine::GameObject> m_snapshotTransform;
    engine::Ref<engine::UITexture> m_snapshotUITexture;
    int m_textureMaxWidth = 0;
    int m_textureMaxHeight = 0;
};
