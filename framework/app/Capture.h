#pragma once
// The capture page's root: a page that takes a photo of itself as soon as it has loaded.
#include "framework/app/PBase.h"

class Capture : public PBase {
    ENGINE_COMPONENT(Capture, PBase)
public:
    void InitGame() override { OnClickTakePhoto(); }
    PageNumber GetPageNum() const override { return PageNumber::None; }
};
