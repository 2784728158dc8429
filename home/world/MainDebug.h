#pragma once
// A bare page root with a debug button that erases every saved value. No shipped scene
// carries it.
#include "framework/app/PBase.h"

class Main : public PBase {
    ENGINE_COMPONENT(Main, PBase)
public:
    PageNumber GetPageNum() const override { return PageNumber::Main; }
    void SuperAwake() override { PBase::SuperAwake(); }
    void SuperStart() override {
        PBase::SuperStart();
        SuperStartDebug();
    }
    void InitGame() override { PBase::InitGame(); }
    // The button stands where the immediate-mode one stood: 120 x 60 at (400, 200) from
    // the top-left of the screen.
    void SuperStartDebug();
    // What the button does.
    static void ClearData();

protected:
    virtual void OnOpenDiamondPanel() {}
    virtual void OnOpenGoldPanel() {}
};

// The debug button's click.
class MainClearDataButton : public engine::Component {
    ENGINE_COMPONENT(MainClearDataButton, engine::Component)
public:
    void OnClick() override { Main::ClearData(); }
};
