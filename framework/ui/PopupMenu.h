#pragma once
// The corner game menu: gives the expanding menu in its template this game's meaning. It
// dims the page while the menu is open, closes the menu on a touch anywhere outside it and
// turns button clicks into actions and events (photo, home, store page, pause).
#include <string>

#include "engine/core/Core.h"

class BasePopupMenu;
class DragObject;

class PopupMenu : public engine::Component {
    ENGINE_COMPONENT(PopupMenu, engine::Component)
public:
    using EventParamNull = engine::Event<void()>;

    EventParamNull OnClickGoHome;
    EventParamNull OnClickTakePhoto;
    EventParamNull OnClickPause;
    EventParamNull OnMenuOpen;
    EventParamNull OnMenuClose;

    // The developer's page of the application store; empty for the shared link.
    std::string MoreGameUrl;

    void OnPopupMenuClick(BasePopupMenu* popupMenu);
    bool OnTouchMaskSprite(DragObject* sender);
    void OnOpenPopupMenu();
    void OnClosePopupMenu();
    void CreateMaskSprite();

    DragObject* MaskTouch() const { return mMask.Get(); }

    void Start() override;

    static void Describe(engine::TypeBuilder<PopupMenu>& t);

private:
    engine::Ref<DragObject> mMask;
    engine::Ref<BasePopupMenu> mMenu;
};
