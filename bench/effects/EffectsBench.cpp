// Per-frame costs of the effect components, each at several sizes so the growth shows;
// counters give the cost per unit of work (vertex, stamp, point).
#include <benchmark/benchmark.h>

#include "effects/components/FluidWave.h"
#include "effects/components/PaintBoard.h"
#include "effects/components/Scratch.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

namespace {

using namespace engine;

// A fluid surface of side x side vertices (spokes x rings) with touch waves alive.
void BM_FluidSurfaceFrame(benchmark::State& state) {
    World w;
    GameObject* go = GameObject::Create("Fluid");
    go->SetActive(false);
    auto* f = go->AddComponent<effects::QvFluidWave>();
    f->Precision = int(state.range(0));
    f->PrecisionCircle = int(state.range(0));
    f->MaxWaveCount = int(state.range(1));
    go->SetActive(true);
    f->Start();
    for (int i = 0; i < f->MaxWaveCount; ++i)
        f->AddWaveInLocalPosition(Vec2(float(i % 5) - 2, float(i / 5) - 1), 5, 1, 3, 0.1f, -1, 0.5f,
                                  6);
    for (auto _ : state) {
        f->Step(1.0f / 60);
        benchmark::DoNotOptimize(f->SurfaceMesh()->vertices.data());
    }
    const double verts = double(f->SurfaceMesh()->vertices.size());
    state.counters["vertices"] = verts;
    state.counters["per_vertex"] = benchmark::Counter(
        verts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FluidSurfaceFrame)
    ->Args({32, 1})
    ->Args({64, 10})
    ->Args({128, 1})
    ->Args({128, 10})
    ->Unit(benchmark::kMicrosecond);

// One frame's stroke on a board: DrawLine with the default 8 gaps (9 rays and stamps of a
// 32-pixel brush) on a square texture of the given side.
void BM_PaintBoardStroke(benchmark::State& state) {
    World w;
    GameObject* go = GameObject::Create("Board");
    const std::vector<Vec3> v{
        {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    go->AddComponent<MeshCollider>()->SetMesh(v, {0, 2, 1, 0, 3, 2},
                                              {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    go->SetActive(false);
    auto* b = go->AddComponent<effects::QvDrawingboard>();
    b->TextureWith = b->TextureHeigth = int(state.range(0));
    auto brush = Texture::Create(int(state.range(1)), int(state.range(1)));
    brush->SetPixels(
        std::vector<Color>(size_t(state.range(1) * state.range(1)), Color(1, 1, 1, 0.6f)));
    b->PaintBrush = brush;
    go->SetActive(true);
    b->Start();
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition(Vec3(0, 0, -1.2f));
    cam->AddComponent<Camera>();
    float t = 0;
    for (auto _ : state) {
        const Vec3 a =
            Camera::Main()->WorldToScreenPoint(Vec3(std::sin(t) * 0.3f, std::cos(t) * 0.3f, 0));
        t += 0.1f;
        const Vec3 e =
            Camera::Main()->WorldToScreenPoint(Vec3(std::sin(t) * 0.3f, std::cos(t) * 0.3f, 0));
        b->DrawLine(a, e, Color(1, 0.4f, 0.3f, 1), Vec2(1));
    }
    state.counters["stamps"] =
        benchmark::Counter(double(b->StampCount()) / double(state.iterations()));
    state.counters["per_stamp"] = benchmark::Counter(
        double(b->StampCount()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintBoardStroke)
    ->Args({256, 32})
    ->Args({1024, 32})
    ->Args({1024, 64})
    ->Unit(benchmark::kMicrosecond);

// Vertex generation of scratch trails holding the given number of points in all (12 a
// trail), as a camera's after-render pass would build them; drawing itself is the
// renderer's.
void BM_ScratchTrailsFrame(benchmark::State& state) {
    const int trails = int(state.range(0)) / effects::QvScratchRender::MaxIndex;
    std::vector<effects::QvScratchRender> pool(static_cast<size_t>(trails));
    for (int k = 0; k < trails; ++k) {
        pool[size_t(k)].SetProperties(nullptr, 0.015f, 0.02f, Color::White(), Color::White(),
                                      Color::White(), 0, 1e9f, 0.001f);
        for (int i = 0; i < 12; ++i)
            pool[size_t(k)].AddNewPoint(Vec2(0.01f * i, 0.01f * k + 0.001f * i * i));
    }
    int vertices = 0;
    for (auto _ : state) {
        vertices = 0;
        for (auto& r : pool) vertices += r.GenerateVextexes();
        benchmark::DoNotOptimize(vertices);
    }
    const double points = double(trails) * 12;
    state.counters["points"] = points;
    state.counters["per_point"] = benchmark::Counter(
        points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScratchTrailsFrame)->Arg(120)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
