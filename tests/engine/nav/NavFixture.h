/*
 * Shared ground for the navigation tests: setup gives a test an empty cache folder, no leftover
 * source triangles and a new World, and teardown undoes this in turn. The static helpers take no
 * World, so they rely on the one setup made. They only create and configure objects; a mesh
 * appears once the test ticks the World or calls NavMesh::Build.
 */
#pragma once
// A yard of flat ground with a fresh World and a private cache folder per test.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/nav/Nav.h"

namespace engine::test {

class NavTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name make the folder distinct, so tests running side by side do not read
        // or count each other's cache files.
        mCacheDir = std::filesystem::temp_directory_path() /
                    (std::string("puppy-nav-") + info->test_suite_name() + "-" + info->name());
        // A run that died before TearDown leaves its folder behind; old files would turn expected
        // bakes into cache loads.
        std::filesystem::remove_all(mCacheDir);
        NavMesh::SetCacheDir(mCacheDir.string());
        NavMesh::ClearSourceTriangles();
        mWorld = std::make_unique<World>();
    }
    void TearDown() override {
        mWorld.reset();
        NavMesh::ClearSourceTriangles();
        std::filesystem::remove_all(mCacheDir);
    }

    static GameObject* Source(const char* name, Vec3 position, Vec3 size,
                              NavMeshSource::Shape shape, bool walkable = true, int area = 0) {
        GameObject* g = GameObject::Create(name);
        g->GetTransform().SetPosition(position);
        auto* s = g->AddComponent<NavMeshSource>();
        s->SourceShape = shape;
        s->Size = size;
        s->Walkable = walkable;
        s->Area = area;
        return g;
    }
    static GameObject* Ground(Vec3 position = Vec3(0), Vec3 size = Vec3(20, 0, 20)) {
        return Source("Ground", position, size, NavMeshSource::Shape::Quad);
    }
    // Fields can still be changed on the returned surface, as long as that happens before the
    // first tick bakes it.
    static NavMeshSurface* Surface(float radius = 0.25f) {
        auto* s = GameObject::Create("NavSurface")->AddComponent<NavMeshSurface>();
        s->AgentRadius = radius;
        s->CellSize = 0.1f;
        return s;
    }
    static NavMeshAgent* Agent(Vec3 position, float radius = 0.25f, float speed = 4.0f) {
        GameObject* g = GameObject::Create("Puppy");
        g->GetTransform().SetPosition(position);
        auto* a = g->AddComponent<NavMeshAgent>();
        a->Radius = radius;
        a->Speed = speed;
        a->Acceleration = 40;
        a->AngularSpeed = 720;
        return a;
    }
    void Run(float seconds, float dt = 1.0f / 30.0f) {
        // Summing dt in floats can round just below the limit, which adds one more tick.
        for (float t = 0; t < seconds; t += dt) mWorld->Tick(dt);
    }

    std::filesystem::path mCacheDir;
    std::unique_ptr<World> mWorld;
};

}  // namespace engine::test
