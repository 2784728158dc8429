/*
 * Implements an image with partial fill, a selection holder and a button with tints and events.
 * Image setters store a value and call MarkAsChanged, and OnFill later builds the quads from those
 * values. Button turns pointer notices into flags, repaints through ApplyTint and raises its
 * events; a press also selects its object in the current EventSystem. Enabled event systems share
 * one static list.
 */
#include "engine/ui/UIGui.h"

#include <algorithm>

#include "engine/ui/UICamera.h"
#ifdef PUPPY_UI_HAVE_RENDER
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#endif

namespace engine::gui {

ENGINE_REGISTER(Canvas)
ENGINE_REGISTER(Text)
ENGINE_REGISTER(Image)
ENGINE_REGISTER(EventSystem)
ENGINE_REGISTER(Button)

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Property("SortingOrder", &Canvas::SetSortingOrder);
}

void Text::Describe(TypeBuilder<Text>&) {}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Property("Sprite", &Image::SetSpritePath)
        .Enum("Type", &Image::mType, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}})
        .Enum("FillMethod", &Image::mMethod,
              {{"Horizontal", FillMethod::Horizontal},
               {"Vertical", FillMethod::Vertical},
               {"Radial90", FillMethod::Radial90},
               {"Radial180", FillMethod::Radial180},
               {"Radial360", FillMethod::Radial360}})
        .Property("FillAmount", &Image::SetFillAmount)
        .Property("FillClockwise", &Image::SetFillClockwise);
}

void Image::SetSprite(std::shared_ptr<Texture> t) {
    mSprite = std::move(t);
    MarkAsChanged();
}

void Image::SetSpritePath(AssetPath path) {
#ifdef PUPPY_UI_HAVE_RENDER
    // An empty path clears the sprite.
    SetSprite(path.Empty() ? nullptr : Resources::Load<Texture>(path.path));
#else
    (void)path;
#endif
}

void Image::SetType(ImageType t) {
    if (t == mType) return;
    mType = t;
    MarkAsChanged();
}

void Image::SetFillMethod(FillMethod m) {
    if (m == mMethod) return;
    mMethod = m;
    MarkAsChanged();
}

void Image::SetFillAmount(float amount) {
    // Clamping comes before the comparison, so setting 1.5 on a full image changes nothing and
    // causes no rebuild.
    amount = math::Clamp01(amount);
    if (amount == mFill) return;
    mFill = amount;
    MarkAsChanged();
}

void Image::SetFillClockwise(bool clockwise) {
    if (clockwise == mClockwise) return;
    mClockwise = clockwise;
    MarkAsChanged();
}

std::shared_ptr<Texture> Image::MainTexture() const {
#ifdef PUPPY_UI_HAVE_RENDER
    // An image without a sprite is a plain coloured rectangle.
    return mSprite ? mSprite : Texture::White();
#else
    return mSprite;
#endif
}

void Image::MakePixelPerfect() {
#ifdef PUPPY_UI_HAVE_RENDER
    if (mSprite) SetDimensions(mSprite->Width(), mSprite->Height());
#endif
}

void Image::OnFill(UIGeometry& g) {
    const Vec4 d = DrawingDimensions();
    const Vec4 uv{0, 0, 1, 1};
    if (mType == ImageType::Simple) {
        g.AddQuad({d.x, d.y}, {d.z, d.w}, {uv.x, uv.y}, {uv.z, uv.w}, DrawColor());
        return;
    }
    // The cast goes by number, so FillMethod and UIFillDirection must list their values in the
    // same order.
    const auto dir = static_cast<UIFillDirection>(static_cast<int>(mMethod));
    // The last argument reverses a radial fill when it is not clockwise; horizontal and vertical
    // fills ignore mClockwise.
    const bool radial = mMethod != FillMethod::Horizontal && mMethod != FillMethod::Vertical;
    FillRect(g, d, uv, DrawColor(), dir, mFill, radial && !mClockwise);
}

namespace {
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}
}  // namespace

void EventSystem::Describe(TypeBuilder<EventSystem>& t) {
    t.Setting("FirstSelected", &EventSystem::mSelected);
}

EventSystem* EventSystem::Current() {
    // The system enabled last is current; disabling it brings back the one enabled before it.
    return Systems().empty() ? nullptr : Systems().back();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (mSelected.Get() == go) return;
    // Stored before the event is raised, so a listener that asks for the selection gets the new
    // object.
    mSelected = go;
    SelectionChanged.Raise(go);
}

void EventSystem::OnEnable() {
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(Systems(), this);
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Property("Interactable", &Button::SetInteractable)
        .Setting("NormalColor", &Button::NormalColor)
        .Setting("HighlightedColor", &Button::HighlightedColor)
        .Setting("PressedColor", &Button::PressedColor)
        .Setting("DisabledColor", &Button::DisabledColor)
        .Setting("OnClick", &Button::OnClickCalls)
        .Method("Press", &Button::Press);
}

void Button::Awake() {
    // Physics finds touch targets by their colliders, so one is added here. An object without a
    // widget must bring its own.
    if (auto* w = GetGameObject().GetComponent<UIWidget>()) {
        w->AutoResizeBoxCollider = true;
        UIWidget::AddWidgetCollider(GetGameObject());
    }
}

void Button::OnEnable() {
    // A release that arrives while the button is off is ignored. Without this reset, a button
    // switched off while held would come back in PressedColor and drop the next press as a repeat.
    mHover = mDown = false;
    ApplyTint();
}

void Button::SetInteractable(bool on) {
    Interactable = on;
    // The flags are cleared silently: neither PointerExit nor PointerUp is raised.
    if (!on) mHover = mDown = false;
    ApplyTint();
}

void Button::ApplyTint() {
    auto* w = GetGameObject().GetComponent<UIWidget>();
    if (!w) return;
    // Disabled outranks pressed, and pressed outranks hover, so a release with the pointer still
    // over the button returns to HighlightedColor.
    const Color& c = !Interactable ? DisabledColor
                     : mDown       ? PressedColor
                     : mHover      ? HighlightedColor
                                   : NormalColor;
    w->SetTint(c);
}

// Touches reach disabled components too; a button that is off or not interactable ignores them.
void Button::OnHover(bool over) {
    // A repeated notice with the same value raises no second event.
    if (!IsActiveAndEnabled() || !Interactable || over == mHover) return;
    mHover = over;
    ApplyTint();
    (over ? PointerEnter : PointerExit).Raise();
}

void Button::OnPress(bool down) {
    if (!IsActiveAndEnabled() || !Interactable || down == mDown) return;
    mDown = down;
    // Selection moves before PointerDown is raised, so its listeners already see this button
    // selected.
    if (down)
        if (EventSystem* es = EventSystem::Current()) es->SetSelectedGameObject(&GetGameObject());
    ApplyTint();
    (down ? PointerDown : PointerUp).Raise();
}

void Button::OnClick() {
    if (!IsActiveAndEnabled() || !Interactable) return;
    // Listeners of the event run before the calls set up through the described OnClick setting.
    OnClickEvent.Raise();
    EventDelegate::Execute(OnClickCalls);
}

// Goes through the same checks as a touch, but changes no tint and raises no PointerDown or
// PointerUp.
void Button::Press() {
    OnClick();
}

}  // namespace engine::gui
