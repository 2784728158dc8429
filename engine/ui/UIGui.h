#pragma once
// The second UI layer, for the few menus built on it: a canvas that draws what is below it,
// texts, images with a colour and a fill amount, buttons with click and pointer events, and
// an event system that remembers the selected object. It rides on the widget kit: a canvas
// is a panel, texts and images are widgets, and touches reach buttons through the UI camera
// and the buttons' colliders.
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/EventDelegate.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"

namespace engine::gui {

class Canvas : public UIPanel {
    ENGINE_COMPONENT(Canvas, UIPanel)
public:
    // Higher draws above lower, like a panel's depth.
    int SortingOrder() const { return Depth(); }
    void SetSortingOrder(int order) { SetDepth(order); }
    static void Describe(TypeBuilder<Canvas>& t);
};

class Text : public UILabel {
    ENGINE_COMPONENT(Text, UILabel)
public:
    const std::string& GetText() const { return UILabel::Text(); }
    static void Describe(TypeBuilder<Text>& t);
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public UIWidget {
    ENGINE_COMPONENT(Image, UIWidget)
public:
    const std::shared_ptr<Texture>& Sprite() const { return mSprite; }
    void SetSprite(std::shared_ptr<Texture> t);
    ImageType Type() const { return mType; }
    void SetType(ImageType t);
    FillMethod Method() const { return mMethod; }
    void SetFillMethod(FillMethod m);
    // 0..1; only a filled image shows it.
    float FillAmount() const { return mFill; }
    void SetFillAmount(float amount);
    bool FillClockwise() const { return mClockwise; }
    void SetFillClockwise(bool clockwise);

    std::shared_ptr<Texture> MainTexture() const override;
    void MakePixelPerfect() override;
    static void Describe(TypeBuilder<Image>& t);

protected:
    void OnFill(UIGeometry& g) override;

private:
    void SetSpritePath(AssetPath path);
    std::shared_ptr<Texture> mSprite;
    ImageType mType = ImageType::Simple;
    FillMethod mMethod = FillMethod::Horizontal;
    float mFill = 1;
    bool mClockwise = true;
};

// Remembers which object has keyboard and controller focus.
class EventSystem : public Component {
    ENGINE_COMPONENT(EventSystem, Component)
public:
    // The enabled event system, or null.
    static EventSystem* Current();
    GameObject* CurrentSelectedGameObject() const { return mSelected.Get(); }
    void SetSelectedGameObject(GameObject* go);
    Event<void(GameObject*)> SelectionChanged;

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<EventSystem>& t);

private:
    Ref<GameObject> mSelected;
};

// A button: tints the widget on its object by state and raises its events. It needs a
// collider for touches; one is added (sized to the widget) when the object has none.
class Button : public Component {
    ENGINE_COMPONENT(Button, Component)
public:
    bool Interactable = true;
    Color NormalColor = Color::White();
    Color HighlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color PressedColor{0.78f, 0.78f, 0.78f, 1};
    Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Calls from scene data, run after OnClick's handlers.
    std::vector<EventDelegate> OnClickCalls;

    Event<void()> OnClickEvent;
    Event<void()> PointerEnter;
    Event<void()> PointerExit;
    Event<void()> PointerDown;
    Event<void()> PointerUp;

    bool IsHovered() const { return mHover; }
    bool IsPressed() const { return mDown; }
    void SetInteractable(bool on);
    // Runs the click as a touch would.
    void Press();

    void Awake() override;
    void OnEnable() override;
    void OnHover(bool over) override;
    void OnPress(bool down) override;
    void OnClick() override;
    static void Describe(TypeBuilder<Button>& t);

private:
    void ApplyTint();
    bool mHover = false;
    bool mDown = false;
};

}  // namespace engine::gui
