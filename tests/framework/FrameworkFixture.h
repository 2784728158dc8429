/*
 * Redirects the preference store, album and assets before each test and then creates the World
 * that Frames advances; TearDown undoes this, world first, so objects are destroyed while their
 * folders still exist.
 */
#pragma once
// Each test gets its own World, data folder (preference store) and pictures folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/Core.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "framework/media/PhotoAlbum.h"

namespace fwtest {

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes running side by side out of each other's folders.
        mDir = std::filesystem::temp_directory_path() /
               ("fwsvc-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(mDir / "data");
        engine::PrefStore::SetDataDir(mDir / "data");
        PhotoAlbum::SetFolder(mDir / "pictures" / "PuppyYard");
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        mWorld = std::make_unique<engine::World>();
    }
    void TearDown() override {
        mWorld.reset();
        engine::PrefStore::ResetDefault();
        PhotoAlbum::SetFolder({});
        // The error_code form reports a failed delete without throwing.
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) mWorld->Tick(dt);
    }
    std::filesystem::path mDir;
    std::unique_ptr<engine::World> mWorld;
};

}  // namespace fwtest
