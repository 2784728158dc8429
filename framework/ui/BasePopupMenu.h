#pragma once
// A self-building corner menu: on an object with a screen anchor it builds a main button in
// the anchored corner, two rows that slide out of it when the menu opens, two rows that stay
// beside it and make room, a music button that follows the mute flag and a more-games
// button. Every click is sent by method name to ClickTarget with this menu as argument.
// Only a corner anchor opens rows; on a middle side the main button still toggles.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class UIAtlas;
class UIButton;
class AnimationClip;
}  // namespace engine

class BasePopupMenu : public engine::Component {
    ENGINE_COMPONENT(BasePopupMenu, engine::Component)
public:
    using EventOpenMenu = engine::Event<void()>;
    using EventCloseMenu = engine::Event<void()>;

    float ANIMATION_TIME = 0.2f;
    engine::Vec2 ButtonPosition{0, 0};
    int ButtonDepth = 500;
    std::shared_ptr<engine::UIAtlas> ButtonAtlas;
    std::string ButtonMain;
    std::string ButtonMainOpened;
    std::vector<std::string> ButtonHorizontal;
    std::vector<std::string> ButtonVertical;
    std::vector<std::string> ButtonHorizontalOutSide;
    std::vector<std::string> ButtonVerticalOutSide;
    std::string ButtonMusic;
    std::string ButtonMusicMute;
    std::string ButtonMoreGame;
    int ButtonSpace = 10;
    std::string ClickAudioClip;  // resource path of a sound clip
    engine::Ref<engine::GameObject> ClickTarget;
    std::string ClickTargetMethod;
    std::shared_ptr<engine::AnimationClip> ClickAnimation;

    EventOpenMenu OnOpenMenu;
    EventCloseMenu OnCloseMenu;

    // The menu that woke last; null once it is destroyed.
    static BasePopupMenu* Current() { return sCurrent.Get(); }

    bool IsOpened() const { return m_opened; }
    void OpenMenu(bool clickCallback);
    void CloseMenu(bool clickCallback);
    void ToggleMenu(bool clickCallback);
    void RemoveButton(const std::string& name);
    void SetDpOffset(engine::Vec2 newDpOffset);
    void SetPixelOffset(engine::Vec2 newPixelOffset);
    engine::Vec2 GetPixelOffset() const;
    void InitPopupMenu();
    void OnButtonClick();
    void RefreshMusicButton();

    // The main button's corner position O and the anchor side (0 BottomLeft ... 8 Center).
    engine::Vec2 OriginPosition() const { return m_originPosition; }
    int AnchorSide() const;
    engine::GameObject* MainButton() const { return m_buttonMain.Get(); }

    void Awake() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<BasePopupMenu>& t);

private:
    engine::GameObject* AddMenuButton(const std::string& name, int depth,
                                      engine::GameObject* parent);
    void AddRow(const std::vector<std::string>& names, engine::GameObject* parent, bool shown);
    void Open();
    void Close();
    void SlideOutsideRows(bool open);
    engine::Vec3 OutsideHorizontalPos(size_t i, bool open) const;
    engine::Vec3 OutsideVerticalPos(size_t i, bool open) const;
    engine::Vec3 MoreGamePos(bool open) const;
    void Slide(engine::GameObject* go, const engine::Vec3& to, bool open);
    void SendClick();
    void SetAtlasPath(engine::AssetPath path);
    void SetClickAnimationPath(engine::AssetPath path);

    static inline engine::Ref<BasePopupMenu> sCurrent;

    bool m_opened = false;
    engine::Ref<engine::GameObject> m_buttonMain;
    engine::Ref<engine::UIButton> m_buttonMainUIButton;
    engine::Vec2 m_buttonSize{0, 0};
    engine::Vec2 m_originPosition{0, 0};
    engine::Ref<engine::GameObject> m_buttonMainSprite;
    engine::Ref<engine::GameObject> m_buttonMainOpenedSprite;
    engine::Ref<engine::GameObject> m_buttonMusicSprite;
    engine::Ref<engine::GameObject> m_buttonMusicMuteSprite;
    engine::Ref<engine::GameObject> m_buttonMoreGame;
    engine::Ref<engine::GameObject> m_horizontalOutSideGo;
    engine::Ref<engine::GameObject> m_verticalOutSideGo;
    engine::Event<void(bool)>::Token mMuteToken = 0;
};
