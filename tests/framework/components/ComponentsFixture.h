/*
 * Shared fixture for the component tests: SetUp points the engine's static paths at a fresh random
 * temp folder and then builds the World, while TearDown drops the World, resets the paths and
 * deletes the folder, so saved data does not carry over.
 */
#pragma once
// Each test gets its own World and data folder, with the game's assets as resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/Core.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"

namespace comptest {

class ComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = std::filesystem::temp_directory_path() /
               ("fwcomp-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(mDir / "data");
        engine::PrefStore::SetDataDir(mDir / "data");
        engine::Application::SetPersistentDataPath((mDir / "data").string());
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        mWorld = std::make_unique<engine::World>();
    }
    void TearDown() override {
        // The World goes first, while the data folder it was given still exists.
        mWorld.reset();
        engine::PrefStore::ResetDefault();
        engine::Application::SetPersistentDataPath("");
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) mWorld->Tick(dt);
    }
    // Ticks until `seconds` of game time have passed.
    void Seconds(float seconds, float dt = 1.0f / 100) {
        // The 1e-4 slack absorbs float rounding: Seconds(0.5f) at 0.01 makes 50 ticks, not 51.
        for (float t = 0; t < seconds - 1e-4f; t += dt) mWorld->Tick(dt);
    }
    std::filesystem::path mDir;
    std::unique_ptr<engine::World> mWorld;
};

}  // namespace comptest
