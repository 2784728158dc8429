#pragma once
// A headless widget scene like the yard's: "UI Root" with its anchors and a UI camera;
// sounds are recorded and saved values go to a folder of the test's own.
#include "tests/support/UiScene.h"

struct UiFixture : test_support::UiScene {
    void SetUp() override {
        UiScene::SetUp();
        for (const char* side : {"Screen_Right", "Screen_BottomLeft", "Screen_Center"}) Child(side);
        Tick();
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.Tick(1.0f / 60);
    }
    void Seconds(float s) { Tick(int(s * 60 + 0.5f)); }
};
