#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

TEST(ObjectModel, Smoke) {
    engine::World w;
    auto* g = engine::GameObject::Create("A");
    EXPECT_TRUE(g->ActiveInHierarchy());
}
