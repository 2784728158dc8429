/*
 * Builds a corner menu from child buttons and slides them between closed and open slots.
 * InitPopupMenu measures the main button and fixes the origin first, because each later position
 * is computed from those two values. A button's configured name is also its object name, which is
 * how Open, Close, RemoveButton and OnButtonClick recognise it. Clicks on the buttons arrive at
 * OnButtonClick; the main button goes on to ToggleMenu, which flips the state and calls Open or
 * Close, and other buttons go straight to SendClick.
 */
#include "framework/ui/BasePopupMenu.h"
#include "framework/util/ToolUtils.h"

#include "framework/media/Sound2D.h"

#include <algorithm>

#include "engine/anim/Anim.h"
#include "engine/scene/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIAnchor.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITools.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WudgeToolsExtends.h"

using engine::GameObject;
using engine::Tweens;
using engine::Vec2;
using engine::Vec3;

namespace {

// Looks one level down only and returns the first match. The depth matters because a button and
// the sprite inside it share a name: searching from the menu gives the button, searching from the
// button gives its sprite.
GameObject* DirectChild(const GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (const auto& c : parent->Children())
        if (c->Name() == name) return c.get();
    return nullptr;
}

// The corners are the even sides: 0 bottom left, 2 top left, 4 top right, 6 bottom right. Side 8
// is the centre and does not count.
bool IsCorner(int side) {
    return side == 0 || side == 2 || side == 4 || side == 6;
}

}  // namespace

void BasePopupMenu::Awake() {
    InitPopupMenu();
    sCurrent = this;
    // The flag passed by the callback is ignored, since RefreshMusicButton reads the mute state
    // itself. The token is kept so that OnDestroy can remove this handler, which captures this.
    mMuteToken = Sound2D::OnMuteCallback.Add([this](bool) { RefreshMusicButton(); }, this);
}

void BasePopupMenu::OnDestroy() {
    // A menu that woke later may have taken over sCurrent, and destroying the older one must not
    // clear it.
    if (sCurrent.Get() == this) sCurrent = nullptr;
    Sound2D::OnMuteCallback.Remove(mMuteToken);
}

int BasePopupMenu::AnchorSide() const {
    // Without an anchor the menu lays itself out as in the bottom-left corner.
    const auto* anchor = GetGameObject().GetComponent<engine::UIAnchor>();
    return anchor ? static_cast<int>(anchor->Side) : 0;
}

// A null parent means the menu's own object. The click clip is added under the name that
// OnButtonClick plays, with automatic play off so that it runs only on a click.
GameObject* BasePopupMenu::AddMenuButton(const std::string& name, int depth, GameObject* parent) {
    GameObject* button = WudgeToolsExtends::AddButton(
        parent ? parent : &GetGameObject(), ButtonAtlas, name, depth, this, "OnButtonClick");
    if (button && ClickAnimation) {
        auto* anim = button->AddComponent<engine::Animation>();
        anim->PlayAutomatically = false;
        anim->AddClip(ClickAnimation, "ClickAni");
    }
    return button;
}

// Creates one button per name, all stacked on the origin; the caller or Open spreads them out
// later. Depths count down from just under the main button: with ButtonDepth 500, three buttons
// get 499, 498 and 497. A button that could not be made uses up no depth.
void BasePopupMenu::AddRow(const std::vector<std::string>& names, GameObject* parent, bool shown) {
    int depth = ButtonDepth - 1;
    for (const std::string& name : names) {
        GameObject* button = AddMenuButton(name, depth, parent);
        if (!button) continue;
        button->GetTransform().SetLocalPosition(Vec3(m_originPosition, 0));
        if (name == ButtonMusic && !ButtonMusicMute.empty()) {
            engine::UISprite* mute =
                WudgeToolsExtends::AddSprite(button, ButtonAtlas, ButtonMusicMute, depth);
            // The unmuted picture is the button's own sprite and the muted one is added beside it.
            // Both references must be set before RefreshMusicButton, which returns early if either
            // is missing.
            m_buttonMusicSprite = DirectChild(button, ButtonMusic);
            m_buttonMusicMuteSprite = &mute->GetGameObject();
            RefreshMusicButton();
        }
        button->SetActive(shown);
        --depth;
    }
}

// Without an atlas or a main button name nothing is built, and the references stay null. The order
// inside matters: main button, its size, the origin, then the rows that use both.
void BasePopupMenu::InitPopupMenu() {
    if (!ButtonAtlas || ButtonMain.empty()) return;
    GameObject& self = GetGameObject();

    GameObject* main = AddMenuButton(ButtonMain, ButtonDepth, &self);
    m_buttonMain = main;
    m_buttonMainUIButton = main->GetComponent<engine::UIButton>();
    m_buttonMainSprite = DirectChild(main, ButtonMain);
    // The main sprite's size sets the step for every row, whatever size the other buttons have. If
    // no sprite is found the size stays zero and the rows step by ButtonSpace alone.
    if (auto* s =
            m_buttonMainSprite ? m_buttonMainSprite->GetComponent<engine::UISprite>() : nullptr)
        m_buttonSize = Vec2(float(s->Width()), float(s->Height()));
    // A ButtonPosition of (0, 0) counts as not set and selects the computed corner position below.
    if (ButtonPosition != Vec2(0, 0)) {
        m_originPosition = ButtonPosition;
    } else {
        // The main button's edge touches the anchored corner.
        const float hx = float(int(m_buttonSize.x) / 2 + 1);
        // Half the size in whole units plus one: a button of 80 x 60 gives hx 41 and hy 31.
        const float hy = float(int(m_buttonSize.y) / 2 + 1);
        // The signs move the button inwards from its corner, so on side 4 the 80 x 60 button sits
        // at (-41, -31). Side 0 and the sides that are not corners share the default.
        switch (AnchorSide()) {
            case 6:
                m_originPosition = Vec2(-hx, hy);
                break;
            case 4:
                m_originPosition = Vec2(-hx, -hy);
                break;
            case 2:
                m_originPosition = Vec2(hx, -hy);
                break;
            default:
                m_originPosition = Vec2(hx, hy);
                break;
        }
    }
    main->GetTransform().SetLocalPosition(Vec3(m_originPosition, 0));
    if (!ButtonMainOpened.empty()) {
        engine::UISprite* opened =
            WudgeToolsExtends::AddSprite(main, ButtonAtlas, ButtonMainOpened, ButtonDepth);
        // The menu starts closed, so the opened picture starts hidden. ToggleMenu swaps the two.
        opened->GetGameObject().SetActive(false);
        m_buttonMainOpenedSprite = &opened->GetGameObject();
    }

    // The inner rows start hidden on the origin and appear when Open activates them. The outside
    // rows below are visible from the start and live in containers of their own, so that they can
    // be moved by child index.
    AddRow(ButtonHorizontal, &self, false);
    AddRow(ButtonVertical, &self, false);

    m_verticalOutSideGo = engine::UITools::AddChild(self, "VerticalOutSide");
    AddRow(ButtonVerticalOutSide, m_verticalOutSideGo.Get(), true);
    m_horizontalOutSideGo = engine::UITools::AddChild(self, "HorizontalOutSide");
    AddRow(ButtonHorizontalOutSide, m_horizontalOutSideGo.Get(), true);
    // AddRow left these buttons on the origin; this spreads them over their closed slots without
    // animation.
    const auto& vKids = m_verticalOutSideGo->Children();
    for (size_t i = 0; i < vKids.size(); ++i)
        vKids[i]->GetTransform().SetLocalPosition(OutsideVerticalPos(i, false));
    const auto& hKids = m_horizontalOutSideGo->Children();
    for (size_t i = 0; i < hKids.size(); ++i)
        hKids[i]->GetTransform().SetLocalPosition(OutsideHorizontalPos(i, false));

    if (!ButtonMoreGame.empty()) {
        m_buttonMoreGame = AddMenuButton(ButtonMoreGame, ButtonDepth - 1, &self);
        if (m_buttonMoreGame) m_buttonMoreGame->GetTransform().SetLocalPosition(MoreGamePos(false));
    }
}

// Gives the slot of outside button i, counted away from the corner: rightwards on sides 0 and 2,
// leftwards on 4 and 6. The factor k is the number of slots to leave free, one for the main button
// plus, when open, the inner row. With width 80, space 10 and three inner buttons, button 0 moves
// from 90 to 360, just past the inner ones at 90, 180 and 270. Any other side returns the origin.
Vec3 BasePopupMenu::OutsideHorizontalPos(size_t i, bool open) const {
    const float a = m_buttonSize.x + float(ButtonSpace);
    const float k = open ? float(ButtonHorizontal.size() + 1) : 1.0f;
    const Vec2 o = m_originPosition;
    switch (AnchorSide()) {
        case 0:
        case 2:
            return Vec3(o + Vec2((float(i) + k) * a, 0), 0);
        case 4:
        case 6:
            return Vec3(o - Vec2((float(i) + k) * a, 0), 0);
        default:
            return Vec3(o, 0);
    }
}

// The vertical counterpart: upwards on the bottom sides 0 and 6, downwards on 2 and 4. With height
// 60, space 10 and two inner buttons, button 1 moves from 140 to 280.
Vec3 BasePopupMenu::OutsideVerticalPos(size_t i, bool open) const {
    const float b = m_buttonSize.y + float(ButtonSpace);
    const float k = open ? float(ButtonVertical.size() + 1) : 1.0f;
    const Vec2 o = m_originPosition;
    switch (AnchorSide()) {
        case 0:
        case 6:
            return Vec3(o + Vec2(0, (float(i) + k) * b), 0);
        case 2:
        case 4:
            return Vec3(o - Vec2(0, (float(i) + k) * b), 0);
        default:
            return Vec3(o, 0);
    }
}

Vec3 BasePopupMenu::MoreGamePos(bool open) const {
    // The same slot as the first button of the vertical outside row.
    return OutsideVerticalPos(0, open);
}

// A null go is accepted, so callers can pass a button that was never configured. Killing the old
// tween keeps a single one on the transform: reopening during a close replaces the closing slide,
// whose completion would hide the button.
void BasePopupMenu::Slide(GameObject* go, const Vec3& to, bool open) {
    if (!go) return;
    engine::Transform& t = go->GetTransform();
    Tweens::Kill(&t);
    Tweens::LocalMove(t, to, ANIMATION_TIME)
        .SetEase(open ? engine::Ease::OutBack : engine::Ease::Linear);
}

void BasePopupMenu::SlideOutsideRows(bool open) {
    if (m_horizontalOutSideGo) {
        const auto& kids = m_horizontalOutSideGo->Children();
        for (size_t i = 0; i < kids.size(); ++i)
            Slide(kids[i].get(), OutsideHorizontalPos(i, open), open);
    }
    if (m_verticalOutSideGo) {
        const auto& kids = m_verticalOutSideGo->Children();
        for (size_t i = 0; i < kids.size(); ++i)
            Slide(kids[i].get(), OutsideVerticalPos(i, open), open);
    }
}

// Does nothing when the menu is already open, so a repeated call raises no event and sends no
// click. CloseMenu mirrors this.
void BasePopupMenu::OpenMenu(bool clickCallback) {
    if (!m_opened) ToggleMenu(clickCallback);
}

void BasePopupMenu::CloseMenu(bool clickCallback) {
    if (m_opened) ToggleMenu(clickCallback);
}

// Makes the main button UIButton::Current for the duration, so that event handlers and the click
// target see it as the source even when code toggles the menu. The previous value is put back at
// the end.
void BasePopupMenu::ToggleMenu(bool clickCallback) {
    engine::UIButton* previous = engine::UIButton::Current;
    engine::UIButton::Current = m_buttonMainUIButton.Get();
    // Flipped before Open or Close runs, so their event handlers already read the new state from
    // IsOpened.
    m_opened = !m_opened;
    // The pictures are swapped only if both exist; otherwise the main sprite stays visible in both
    // states. TweenTarget follows the visible one.
    if (m_buttonMainOpenedSprite && m_buttonMainSprite) {
        m_buttonMainSprite->SetActive(!m_opened);
        m_buttonMainOpenedSprite->SetActive(m_opened);
        if (m_buttonMainUIButton)
            m_buttonMainUIButton->TweenTarget =
                m_opened ? m_buttonMainOpenedSprite : m_buttonMainSprite;
    }
    // A handler of OnOpenMenu or OnCloseMenu may destroy this menu. The Ref detects that, and
    // after it only a static and a local are used.
    engine::Ref<BasePopupMenu> self(this);
    if (m_opened)
        Open();
    else
        Close();
    if (self && clickCallback) SendClick();
    engine::UIButton::Current = previous;
}

void BasePopupMenu::Open() {
    // On a side that is not a corner this returns before any row moves and before OnOpenMenu is
    // raised.
    if (!IsCorner(AnchorSide())) return;
    const int side = AnchorSide();
    const float a = m_buttonSize.x + float(ButtonSpace);
    const float b = m_buttonSize.y + float(ButtonSpace);
    // The steps point away from the corner. On side 4 with steps of 90 and 70, dx is -90 and dy is
    // -70, so the second horizontal button goes to 180 left of the origin.
    const float dx = (side == 0 || side == 2) ? a : -a;
    const float dy = (side == 0 || side == 6) ? b : -b;
    const Vec2 o = m_originPosition;
    GameObject& self = GetGameObject();
    for (size_t i = 0; i < ButtonHorizontal.size(); ++i) {
        GameObject* go = DirectChild(&self, ButtonHorizontal[i]);
        if (!go) continue;
        // The button has been inactive since AddRow or the last Close, so it must be activated for
        // its slide to be seen.
        go->SetActive(true);
        Slide(go, Vec3(o + float(i + 1) * Vec2(dx, 0), 0), true);
    }
    for (size_t i = 0; i < ButtonVertical.size(); ++i) {
        GameObject* go = DirectChild(&self, ButtonVertical[i]);
        if (!go) continue;
        go->SetActive(true);
        Slide(go, Vec3(o + float(i + 1) * Vec2(0, dy), 0), true);
    }
    SlideOutsideRows(true);
    Slide(m_buttonMoreGame.Get(), MoreGamePos(true), true);
    // Raised once the slides have started, not when they have finished.
    OnOpenMenu.Raise();
}

// Draws the inner rows back to the origin and moves the outside rows to their closed slots. The
// inner buttons do not use Slide because they need a completion step that hides them. OnCloseMenu
// is raised while the buttons are still moving.
void BasePopupMenu::Close() {
    GameObject& self = GetGameObject();
    const Vec3 o(m_originPosition, 0);
    for (const auto* list : {&ButtonHorizontal, &ButtonVertical}) {
        for (const std::string& name : *list) {
            GameObject* go = DirectChild(&self, name);
            if (!go) continue;
            engine::Transform& t = go->GetTransform();
            Tweens::Kill(&t);
            engine::Ref<GameObject> ref(go);
            Tweens::LocalMove(t, o, ANIMATION_TIME).SetEase(engine::Ease::Linear).OnComplete([ref] {
                // The button may be destroyed before its slide ends, for example by RemoveButton.
                if (!ref) return;
                ref->SetActive(false);
                // Resets the scale while the button is hidden, so the next opening starts at full
                // size.
                ref->GetTransform().SetLocalScale(Vec3(1));
            });
        }
    }
    Slide(m_buttonMoreGame.Get(), MoreGamePos(false), false);
    SlideOutsideRows(false);
    OnCloseMenu.Raise();
}

// Needs both a target and a method name. The message carries the menu, not the button; a receiver
// can tell which one was clicked from UIButton::Current. A target without the method is ignored.
void BasePopupMenu::SendClick() {
    if (!ClickTarget || ClickTargetMethod.empty()) return;
    ClickTarget->SendMessage(ClickTargetMethod, engine::Value(engine::Ref<engine::Object>(this)),
                             engine::SendMessageOptions::DontRequireReceiver);
}

void BasePopupMenu::OnButtonClick() {
    if (!ClickAudioClip.empty()) UiServices::PlayClip(ClickAudioClip);
    engine::UIButton* current = engine::UIButton::Current;
    if (ClickAnimation && current)
        if (auto* anim = current->GetGameObject().GetComponent<engine::Animation>())
            anim->Play("ClickAni");
    // Copied as a string because the handlers called below may destroy the button.
    const std::string name = current ? current->GetGameObject().Name() : std::string();
    if (name == ButtonMain) {
        // ToggleMenu sends the click itself, so returning here keeps the target from getting it
        // twice.
        ToggleMenu(true);
        return;
    }
    // The mute flag changes before SendClick, so the target already reads the new state. The icon
    // is left to RefreshMusicButton, which Awake attached to the mute callback.
    if (!ButtonMusic.empty() && name == ButtonMusic) UiServices::SetMute(!UiServices::IsMute());
    SendClick();
}

// Shows exactly one of the two pictures. It does nothing when the menu has no muted picture.
void BasePopupMenu::RefreshMusicButton() {
    if (!m_buttonMusicSprite || !m_buttonMusicMuteSprite) return;
    const bool mute = UiServices::IsMute();
    m_buttonMusicMuteSprite->SetActive(mute);
    m_buttonMusicSprite->SetActive(!mute);
}

// Removes the name from the lists as well as destroying the object, because the slots are computed
// from list positions and sizes.
void BasePopupMenu::RemoveButton(const std::string& name) {
    auto eraseFirst = [&name](std::vector<std::string>& list) {
        auto it = std::find(list.begin(), list.end(), name);
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    };
    // One entry is erased at most, and the vertical list is tried only if the horizontal one lacks
    // the name. The outside rows are considered only when no direct child of the menu has that
    // name.
    if (!eraseFirst(ButtonHorizontal)) eraseFirst(ButtonVertical);
    if (GameObject* child = DirectChild(&GetGameObject(), name)) {
        engine::Object::Destroy(child);
    } else if (eraseFirst(ButtonHorizontalOutSide)) {
        if (GameObject* c = DirectChild(m_horizontalOutSideGo.Get(), name))
            engine::Object::Destroy(c);
    } else if (eraseFirst(ButtonVerticalOutSide)) {
        if (GameObject* c = DirectChild(m_verticalOutSideGo.Get(), name))
            engine::Object::Destroy(c);
    }
    // An open menu is closed rather than rearranged, and the click target is told. The next
    // opening uses the shortened lists: after removing the second of three, the third button goes
    // to slot 2.
    if (m_opened) ToggleMenu(true);
}

void BasePopupMenu::SetDpOffset(Vec2 newDpOffset) {
    SetPixelOffset(ToolUtils::Dp2Pixel(newDpOffset));
}

// Without an anchor the offset is dropped, and GetPixelOffset then returns zero.
void BasePopupMenu::SetPixelOffset(Vec2 newPixelOffset) {
    if (auto* anchor = GetGameObject().GetComponent<engine::UIAnchor>()) {
        anchor->PixelOffset = newPixelOffset;
        anchor->SetEnabled(true);  // places it again
    }
}

Vec2 BasePopupMenu::GetPixelOffset() const {
    const auto* anchor = GetGameObject().GetComponent<engine::UIAnchor>();
    return anchor ? anchor->PixelOffset : Vec2(0);
}

// InitPopupMenu reads the atlas when it builds the buttons, so it must be set before that. An
// empty path clears it.
void BasePopupMenu::SetAtlasPath(engine::AssetPath path) {
    ButtonAtlas = path.Empty() ? nullptr : engine::UIAtlas::Load(path.path);
}

void BasePopupMenu::SetClickAnimationPath(engine::AssetPath path) {
    ClickAnimation =
        path.Empty() ? nullptr : engine::Resources::Load<engine::AnimationClip>(path.path);
}

// The atlas and the click clip are given as paths and loaded by their setters. OnButtonClick has
// to be registered under this exact name, since AddMenuButton passes it as a string.
void BasePopupMenu::Describe(engine::TypeBuilder<BasePopupMenu>& t) {
    t.Setting("ANIMATION_TIME", &BasePopupMenu::ANIMATION_TIME)
        .Setting("ButtonPosition", &BasePopupMenu::ButtonPosition)
        .Setting("ButtonDepth", &BasePopupMenu::ButtonDepth)
        .Property("ButtonAtlas", &BasePopupMenu::SetAtlasPath)
        .Setting("ButtonMain", &BasePopupMenu::ButtonMain)
        .Setting("ButtonMainOpened", &BasePopupMenu::ButtonMainOpened)
        .Setting("ButtonHorizontal", &BasePopupMenu::ButtonHorizontal)
        .Setting("ButtonVertical", &BasePopupMenu::ButtonVertical)
        .Setting("ButtonHorizontalOutSide", &BasePopupMenu::ButtonHorizontalOutSide)
        .Setting("ButtonVerticalOutSide", &BasePopupMenu::ButtonVerticalOutSide)
        .Setting("ButtonMusic", &BasePopupMenu::ButtonMusic)
        .Setting("ButtonMusicMute", &BasePopupMenu::ButtonMusicMute)
        .Setting("ButtonMoreGame", &BasePopupMenu::ButtonMoreGame)
        .Setting("ButtonSpace", &BasePopupMenu::ButtonSpace)
        .Setting("ClickAudioClip", &BasePopupMenu::ClickAudioClip)
        .Setting("ClickTarget", &BasePopupMenu::ClickTarget)
        .Setting("ClickTargetMethod", &BasePopupMenu::ClickTargetMethod)
        .Property("ClickAnimation", &BasePopupMenu::SetClickAnimationPath)
        .Method("OnButtonClick", &BasePopupMenu::OnButtonClick)
        .Method("RefreshMusicButton", &BasePopupMenu::RefreshMusicButton);
}

ENGINE_REGISTER(BasePopupMenu)
