/*
 * Runs the photo frame from showing to closing. Awake finds the widgets by name and measures the
 * picture area, which ShowSnapshot needs to fit a photo. ShowSnapshot puts up a black ScreenFade;
 * its callback releases the cover and, 0.3 seconds later, SetSnapshotVisible reveals mask and
 * background. Clicks arrive through OnButtonClick and go on by button name to a configurable
 * target object.
 */
#include "framework/media/BaseSnapshot.h"

#include "engine/audio/Audio.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "framework/media/ScreenFade.h"
#include "framework/media/Sound2D.h"
#include "framework/util/ToolUtils.h"

using namespace engine;

ENGINE_REGISTER(BaseSnapshot)

void BaseSnapshot::Describe(TypeBuilder<BaseSnapshot>& t) {
    t.Setting("ButtonClickTarget", &BaseSnapshot::ButtonClickTarget)
        .Setting("ButtonClickTargetMethod", &BaseSnapshot::ButtonClickTargetMethod)
        .Setting("ButtonClickAudioClip", &BaseSnapshot::ButtonClickAudioClip)
        .Method("SetSnapshotVisible", &BaseSnapshot::SetSnapshotVisible)
        .Method("CloseSnapshot", &BaseSnapshot::CloseSnapshot)
        .Method("OnButtonClick", &BaseSnapshot::OnButtonClick);
}

void BaseSnapshot::Awake() {
    sCurrent = this;
    GameObject& self = GetGameObject();
    if (GameObject* mask = ToolUtils::FindGameObjectByName(&self, "MaskTexture"))
        m_maskSprite = mask->GetComponent<UITexture>();
    m_snapshotBgTransform = ToolUtils::FindGameObjectByName(&self, "SnapshotBg");
    if (GameObject* bg = m_snapshotBgTransform.Get()) {
        m_snapshotTransform = ToolUtils::FindGameObjectByName(bg, "SnapshotTexture");
        if (GameObject* pic = m_snapshotTransform.Get()) {
            m_snapshotUITexture = pic->GetComponent<UITexture>();
            if (UITexture* w = m_snapshotUITexture.Get()) {
                const Vec3 s = pic->GetTransform().LocalScale();
                // The widget's scale is folded into the size, so a width of 1000 at scale 0.8 is
                // kept as 800; ShowSnapshot applies that size at scale 1 and the picture area
                // stays the same.
                m_textureMaxWidth = int(float(w->Width()) * s.x);
                m_textureMaxHeight = int(float(w->Height()) * s.y);
            }
        }
    }
}

void BaseSnapshot::OnDestroy() {
    // A newer frame may have taken over sCurrent in its Awake, so the pointer is cleared only
    // while it still means this one.
    if (sCurrent.Get() == this) sCurrent = nullptr;
}

void BaseSnapshot::ShowSnapshot(std::shared_ptr<Texture> texture) {
    if (!texture) return;
    if (UITexture* pic = m_snapshotUITexture.Get()) {
        pic->SetTexture(texture);
        pic->SetDimensions(m_textureMaxWidth, m_textureMaxHeight);
        pic->GetTransform().SetLocalScale(Vec3(1));
    }
    const float maxAspect =
        m_textureMaxHeight > 0 ? float(m_textureMaxWidth) / float(m_textureMaxHeight) : 1.0f;
    // How much wider the photo is than the picture area: an 800 x 600 area (1.333) and a 1920 x
    // 1080 photo (1.778) give 1.333. The background is stretched by it, and the buttons get 1 /
    // ratio = 0.75 so they keep their shape.
    const float ratio = (float(texture->Width()) / float(texture->Height())) / maxAspect;
    if (GameObject* bg = m_snapshotBgTransform.Get()) {
        bg->GetTransform().SetLocalScale({ratio, 1, 0});
        for (const auto& child : bg->Children())
            if (child->Name().starts_with("Button"))
                child->GetTransform().SetLocalScale({1 / ratio, 1, 1});
    }
    // The callback holds a Ref and checks it, because the frame can be gone before the cover
    // reports back.
    Ref<BaseSnapshot> self(this);
    ScreenFade::ShowScreenFade(
        ScreenFade::FadeMode::FadeOut, Color(0, 0, 0, 1), 0.5f,
        [self](ScreenFade& fade) {
            if (BaseSnapshot* s = self.Get()) s->OnCameraEffectComplete(fade);
        },
        100);
    if (UITexture* mask = m_maskSprite.Get()) mask->GetGameObject().SetActive(true);
}

void BaseSnapshot::OnCameraEffectComplete(ScreenFade& fade) {
    fade.Release();
    Invoke(&BaseSnapshot::SetSnapshotVisible, 0.3f);
}

void BaseSnapshot::SetSnapshotVisible() {
    if (UITexture* mask = m_maskSprite.Get()) {
        mask->GetGameObject().SetActive(true);
        mask->SetAlpha(1);
    }
    if (GameObject* bg = m_snapshotBgTransform.Get()) bg->SetActive(true);
}

void BaseSnapshot::CloseSnapshot() {
    if (UITexture* mask = m_maskSprite.Get()) {
        // Left almost clear so that the next ShowSnapshot, which activates the mask early, does
        // not show it solid before SetSnapshotVisible sets alpha 1.
        mask->SetAlpha(0.01f);
        mask->GetGameObject().SetActive(false);
    }
    if (GameObject* bg = m_snapshotBgTransform.Get()) bg->SetActive(false);
}

void BaseSnapshot::OnButtonClick() {
    UIButton* button = UIButton::Current;
    OnButtonClickNamed(button ? button->GetGameObject().Name() : std::string());
}

// ButtonClose hides the frame here, yet its name still goes on to the target like any other, after
// the sound. An empty clip path skips just the sound, an empty method name just the message.
void BaseSnapshot::OnButtonClickNamed(const std::string& buttonName) {
    if (buttonName == "ButtonClose") CloseSnapshot();
    if (!ButtonClickAudioClip.path.empty())
        if (auto clip = Resources::Load<AudioClip>(ButtonClickAudioClip.path))
            Sound2D::PlayEffect(clip, false, 1, 0);
    if (GameObject* target = ButtonClickTarget.Get(); target && !ButtonClickTargetMethod.empty())
        target->SendMessage(ButtonClickTargetMethod, Value(buttonName),
                            SendMessageOptions::DontRequireReceiver);
}
