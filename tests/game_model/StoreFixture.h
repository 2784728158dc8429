#pragma once
// Each test gets a preference store of its own in a fresh folder, behind PrefStore::Default,
// and a GameManager of its own so no in-memory state leaks between tests.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"
#include "game_model/GameManager.h"

namespace game_model::testing {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "game-model-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        mDir = tmpl;
        engine::PrefStore::SetDataDir(mDir);
        ASSERT_FALSE(Store().InMemory());
    }
    void TearDown() override {
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    static engine::PrefStore& Store() { return engine::PrefStore::Default(); }

    std::filesystem::path mDir;
    GameManager gm;
};

}  // namespace game_model::testing
