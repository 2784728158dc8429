#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/components/FluidWave.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UICamera.h"

using namespace engine;
using effects::QvFluidWave;
using effects::QvWaveInfo;

namespace {

QvFluidWave* MakeFluid(Vec3 at = Vec3(0)) {
    GameObject* go = GameObject::Create("Fluid");
    go->GetTransform().SetPosition(at);
    auto* f = go->AddComponent<QvFluidWave>();
    f->Start();
    return f;
}

// A ring of wall boxes of radius r around the origin.
void Walls(float r, int n = 24) {
    for (int i = 0; i < n; ++i) {
        const float a = float(i) / n * 360.0f;
        GameObject* g = GameObject::Create("Wall");
        g->GetTransform().SetEulerAngles(Vec3(0, a, 0));
        g->GetTransform().SetPosition(g->GetTransform().Rotation() * Vec3(0, 0, r + 0.5f));
        g->AddComponent<BoxCollider>()->Size = Vec3(2 * r * std::tan(3.1416f / n) + 0.2f, 4, 1);
    }
}

QvWaveInfo Wave(float time) {
    QvWaveInfo w;
    w.Time = time;
    return w;
}

}  // namespace

TEST(FluidWave, MeshHasItsLayoutAndTheRimReachesWallsOrMaxRadius) {
    World w;
    auto* open = MakeFluid();
    EXPECT_EQ(open->SurfaceMesh()->vertices.size(), 194u);
    EXPECT_EQ(open->SurfaceMesh()->triangles.size(), size_t(12 * (6 * 15 + 6)));
    for (const Vec3& p : open->RimPoints()) EXPECT_NEAR(glm::length(Vec2(p.x, p.z)), 10, 1e-3f);
    Object::DestroyImmediate(&open->GetGameObject());

    Walls(3);
    auto* tub = MakeFluid();
    for (const Vec3& p : tub->RimPoints()) EXPECT_NEAR(glm::length(Vec2(p.x, p.z)), 3, 0.1f);
    // The outer ring lies on the rim at the level, the bottom rim at y = 0 below it.
    const auto& v = tub->SurfaceMesh()->vertices;
    EXPECT_NEAR(v[1 + 14 * 12].x, tub->RimPoints()[0].x, 1e-4f);
    EXPECT_NEAR(v[1 + 14 * 12].y, 1, 1e-4f);
    EXPECT_NEAR(v[1 + 15 * 12].x, tub->RimPoints()[0].x, 1e-4f);
    EXPECT_NEAR(v[1 + 15 * 12].y, 0, 1e-6f);
    // Raising the level rebuilds the rim on the next frame and keeps the flat touch target.
    tub->SetBaseHeight(2);
    tub->Step(0);
    EXPECT_NEAR(tub->SurfaceMesh()->vertices[0].y, 2, 1e-5f);
    auto* box = tub->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(Vec3(box->Center).y, 2, 1e-5f);
    EXPECT_NEAR(Vec3(box->Size).x, 6, 0.2f);
}

TEST(FluidWave, WaveDepthFollowsItsFrontAndFades) {
    struct Case {
        const char* what;
        float time;
        Vec2 at;
        float expected;
    };
    const Case cases[] = {
        {"centre, full strength", 0.5f, {0, 0}, std::sin(1.5f)},
        {"centre, fading", 2.0f, {0, 0}, std::sin(6.0f) * 0.5f},
        {"centre, flat from 3 s", 3.5f, {0, 0}, 0},
        {"front not there yet", 1.9f, {10, 0}, 0},
        {"front there, damped away", 2.5f, {10, 0}, 0},
        {"half way, damped", 1.5f, {5, 0}, std::sin(0.5f * 3) * 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(QvFluidWave::CalcWaveDepth(Wave(c.time), c.at), c.expected, 1e-5f) << c.what;
    // A wave whose front does not move stays at its centre and stays finite.
    QvWaveInfo still = Wave(0.5f);
    still.MoveSpeed = 0;
    EXPECT_NEAR(QvFluidWave::CalcWaveDepth(still, {0, 0}), std::sin(1.5f), 1e-5f);
    EXPECT_EQ(QvFluidWave::CalcWaveDepth(still, {1, 0}), 0);
}

// The ripple never gains energy: the peak of every window of one period, at every distance,
// is never above the window before it and never above the wave's amplitude.
TEST(FluidWave, WaveEnergyDoesNotGrow) {
    const float period = 2 * 3.14159265f / 3;
    for (const float d : {0.0f, 1.0f, 2.5f, 4.0f, 7.0f}) {
        float last = INFINITY;
        for (float start = d / 5; start < 6; start += period) {
            float peak = 0, energy = 0;
            for (float t = start; t < start + period; t += 0.005f) {
                const float h = QvFluidWave::CalcWaveDepth(Wave(t), {d, 0});
                peak = std::max(peak, std::abs(h));
                energy += h * h;
            }
            EXPECT_LE(peak, 1.0f - d * 0.1f + 1e-4f) << "d " << d;
            EXPECT_LE(energy, last + 1e-3f) << "d " << d << " t " << start;
            last = energy;
        }
    }
}

TEST(FluidWave, WavesAreLimitedAndRemovedOneAFrameLastFirst) {
    World w;
    auto* f = MakeFluid();
    for (int i = 0; i < 11; ++i) f->AddWaveInLocalPosition(Vec2(float(i) * 0.1f, 0));
    EXPECT_EQ(f->Waves().size(), 10u);
    // All expire together at 7 s; one goes each frame, the last of the list first.
    for (int i = 0; i < 6; ++i) f->Step(1.0f);
    EXPECT_EQ(f->Waves().size(), 10u);
    f->Step(1.0f);
    EXPECT_EQ(f->Waves().size(), 9u);
    EXPECT_NEAR(f->Waves().back().Position.x, 0.8f, 1e-5f);
    f->Step(0);
    EXPECT_EQ(f->Waves().size(), 8u);
    // A wave that never fades stays.
    World w2;
    auto* g = MakeFluid();
    g->AddWaveInLocalPosition(Vec2(0), 5, 1, 3, 0.1f, -1, 0.5f, 6);
    for (int i = 0; i < 20; ++i) g->Step(1.0f);
    EXPECT_EQ(g->Waves().size(), 1u);
}

TEST(FluidWave, SurfaceNeverDropsBelowItsBottom) {
    World w;
    auto* f = MakeFluid();
    f->SetBaseHeight(0.2f);
    f->AddWaveInLocalPosition(Vec2(0), 5, 3, 3, 0, -1, 0, 6);
    float lowest = INFINITY;
    for (int i = 0; i < 120; ++i) {
        f->Step(1.0f / 60);
        for (size_t k = 0; k <= 12 * 15; ++k)
            lowest = std::min(lowest, f->SurfaceMesh()->vertices[k].y);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LT(lowest, 0.01f);
    for (const Vec3& n : f->SurfaceMesh()->normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f);
}

TEST(FluidWave, PressOnTheSurfaceStartsAWaveAndAlwaysTellsListeners) {
    World w;
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition(Vec3(0, 10, 0));
    cam->GetTransform().SetEulerAngles(Vec3(90, 0, 0));
    cam->AddComponent<Camera>();
    Walls(3);
    auto* f = MakeFluid();
    f->MaxWaveCount = 1;
    int touches = 0;
    f->OnTouch.Add([&](QvFluidWave*) { ++touches; });
    UICamera::LastTouchPosition = Vec2(Camera::Main()->WorldToScreenPoint(Vec3(1, 1, 0)));
    f->OnPress(true);
    f->OnPress(false);
    ASSERT_EQ(f->Waves().size(), 1u);
    EXPECT_NEAR(f->Waves()[0].Position.x, 1, 0.05f);
    f->OnPress(true);
    EXPECT_EQ(f->Waves().size(), 1u);
    EXPECT_EQ(touches, 2);
    UICamera::Reset();
}

// The surface sums its waves batch-wise from distances kept per wave; every vertex must still
// read BaseHeight plus the sum of each wave's depth there, whatever the waves' settings, when
// they started (before or after the mesh), when they expire and when the level moves.
TEST(FluidWave, SurfaceHeightsAreTheSumOfItsWaves) {
    struct Setting {
        Vec2 at;
        float moveSpeed, maxRange, frequency, damping, duration, destoryDamping, destoryDelay;
    };
    const Setting settings[] = {
        {{0, 0}, 5, 1, 3, 0.1f, 1, 0.5f, 6},         // the defaults
        {{2, -1}, 5, 1, 3, 0.1f, -1, 0.5f, 6},       // never fades
        {{-3, 2}, 2, 0.8f, -4, 0.05f, 0.5f, 1, 3},   // turning the other way
        {{1, 1}, 0, 1, 3, 0.1f, 1, 0.5f, 6},         // a front that does not move
        {{-1, -4}, 8, 0.5f, 5000, 0.02f, -1, 0, 6},  // a phase far beyond a few turns
        {{4, 0}, 5, 1.5f, 7, 0.3f, 0.2f, 2, 0.3f},   // expires while the others run
        {{0, 5}, 1, 2, 2, 0, 0, 0.1f, 6},           {{-5, -5}, 20, 1, 9, 0.1f, 3, 0.5f, 6},
        {{3, 3}, 5, 1, 3, 0.1f, 0.1f, 0.5f, 0.2f},  // expires too
        {{-2, 4}, 0.5f, 1, 1, 0.2f, 2, 0.1f, 6},
    };
    const auto add = [&](QvFluidWave& f) {
        for (const auto& s : settings)
            f.AddWaveInLocalPosition(s.at, s.moveSpeed, s.maxRange, s.frequency, s.damping,
                                     s.duration, s.destoryDamping, s.destoryDelay);
    };
    // A frame's heights come from the waves as they stood before it aged them.
    const auto stepAndExpectSums = [](QvFluidWave& f, const char* when) {
        const std::vector<QvWaveInfo> waves = f.Waves();
        f.Step(0.05f);
        const auto& v = f.SurfaceMesh()->vertices;
        for (size_t i = 0; i <= 20 * 9; ++i) {
            float y = f.BaseHeight();
            for (const auto& w : waves) y += QvFluidWave::CalcWaveDepth(w, {v[i].x, v[i].z});
            ASSERT_NEAR(v[i].y, std::max(y, 0.0f), 2e-5f) << when << ", vertex " << i;
        }
        // Each ring vertex's normal is the sum of its four faces' normals.
        const auto V = [&](int r, int s) { return v[size_t(1 + r * 20 + (s + 20) % 20)]; };
        for (int r = 0; r < 9; ++r)
            for (int s = 0; s < 20; ++s) {
                const Vec3 c = V(r, s), n = V(r, s + 1) - c, p = V(r, s - 1) - c;
                const Vec3 o = (r < 8 ? V(r + 1, s) : v[size_t(1 + 180 + s)]) - c;
                const Vec3 in = (r > 0 ? V(r - 1, s) : v[0]) - c;
                const Vec3 sum =
                    glm::cross(n, o) + glm::cross(o, p) + glm::cross(p, in) + glm::cross(in, n);
                const Vec3 got = f.SurfaceMesh()->normals[size_t(1 + r * 20 + s)];
                ASSERT_LT(glm::distance(got, glm::normalize(sum)), 1e-4f)
                    << when << ", ring " << r << " spoke " << s;
            }
    };
    for (const bool beforeMesh : {false, true}) {
        SCOPED_TRACE(beforeMesh ? "waves added before the mesh" : "waves added after the mesh");
        World w;
        GameObject* go = GameObject::Create("Fluid");
        auto* f = go->AddComponent<QvFluidWave>();
        f->Precision = 20;
        f->PrecisionCircle = 9;
        if (beforeMesh) add(*f);
        f->Start();
        if (!beforeMesh) add(*f);
        ASSERT_EQ(f->Waves().size(), 10u);
        for (int i = 0; i < 40; ++i) stepAndExpectSums(*f, "running");
        EXPECT_LT(f->Waves().size(), 10u);  // the short-lived ones are gone
        // A new level with a shorter reach moves every vertex inwards.
        f->MaxRadius = 4;
        f->SetBaseHeight(0.3f);
        for (int i = 0; i < 5; ++i) stepAndExpectSums(*f, "after a level change");
        EXPECT_NEAR(glm::length(Vec2(f->RimPoints()[0].x, f->RimPoints()[0].z)), 4, 1e-3f);
    }
}
