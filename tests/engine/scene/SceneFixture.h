/*
 * Gives scene tests a clean start: the asset root points at the test data, the probe events are
 * empty and the console log is off until TearDown. A derived fixture that overrides SetUp or
 * TearDown has to call these versions too.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/scene/SceneModule.h"
#include "tests/engine/scene/TestComponents.h"

// Every test gets its own World, the test data folder as assets, and a log capture.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        engine::Assets::SetRoot(PUPPY_SCENE_TEST_DATA);
        // The list is static, so events of an earlier test would otherwise satisfy Happened.
        scenetest::Probe::Events().clear();
    }
    void TearDown() override { engine::Log::SetConsole(true); }

    static engine::GameObject* Child(engine::GameObject* g, std::string_view path) {
        engine::Transform* t = g ? g->GetTransform().Find(path) : nullptr;
        return t ? &t->GetGameObject() : nullptr;
    }
    static bool Happened(std::string_view event) {
        const auto& e = scenetest::Probe::Events();
        return std::find(e.begin(), e.end(), event) != e.end();
    }

    engine::World world;
    engine::LogCapture log;
};
