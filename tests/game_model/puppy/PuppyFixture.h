#pragma once
// A World, a fresh preference store and the repo's art, for tests that place puppies.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"

namespace game_model::testing {

class PuppyTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
    }
    engine::World w;
};

}  // namespace game_model::testing
