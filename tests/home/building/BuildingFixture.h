/*
 * Prepares the surroundings for a building test and offers shortcuts for the steps the tests
 * repeat. SetUp redirects saved values to a new folder and creates a camera; TearDown undoes the
 * redirection and deletes the folder. A test calls MakeMap before Place, because Place works on
 * the map that MakeMap stored.
 */
#pragma once
// A world with the building grid on "Building" (cells of 1 unit, 10 x 10 from the origin
// unless a test says otherwise) over the real building templates, with saved values in a
// folder of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "home/building/BuildingMap.h"

namespace building_test {

struct BuildingFixture : testing::Test {
    engine::World w;
    std::filesystem::path dataDir;
    // Null until MakeMap runs; a later call points it at the newer map.
    BuildingMap* map = nullptr;

    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string and
        // leaves the final path in it.
        std::string tmpl = (std::filesystem::temp_directory_path() / "building-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        cam->GetTransform().SetPosition(engine::Vec3(5, 10, -5));
    }
    void TearDown() override {
        // The store lets go of the folder before it is deleted. The error code overload keeps a
        // failed removal from throwing out of the teardown.
        engine::PrefStore::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // The map's settings go in before it wakes, as a scene's would.
    BuildingMap* MakeMap(int x = 10, int z = 10, float unit = 1, int offX = 0, int offZ = 0,
                         engine::GameObject* obstacles = nullptr) {
        auto* go = engine::GameObject::Create("Building");
        go->SetActive(false);
        map = go->AddComponent<BuildingMap>();
        map->XAxisUnitNumber = x;
        map->ZAxisUnitNumber = z;
        map->UnitSize = unit;
        map->MapOffsetPos = {offX, offZ};
        map->ObstacleRoot = obstacles;
        go->SetActive(true);
        return map;
    }
    // Creates a unit and puts it down in one step. It uses EXPECT with an explicit return because
    // ASSERT cannot be used in a function that returns a value.
    BuildingUnit* Place(int key, int x, int z, int rotate = 0) {
        BuildingUnit* u = map->CreateBuildingUnit(key, rotate);
        EXPECT_NE(u, nullptr);
        if (u == nullptr) return nullptr;
        EXPECT_TRUE(map->CanPlaceBuildUnit(*u, {x, z}));
        map->PlaceBuildUnit(*u, {x, z}, true);
        return u;
    }
    // Writes under the map's own key, so the text is what LoadBuildingUnitsFromArchives will read.
    static void SetLayout(const std::string& v) {
        game_model::UserData::Instance().SetValue(BuildingMap::kArchivesKey, v);
    }
    static std::string Layout() {
        return game_model::UserData::Instance().GetValue(BuildingMap::kArchivesKey).ToString();
    }
    static int Gems() { return game_model::GameManager::Instance().QueryGemCount(); }
    static void SetGems(int n) { game_model::GameManager::Instance().SetGemCount(n); }
};

}  // namespace building_test
