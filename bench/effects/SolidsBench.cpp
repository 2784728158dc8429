// Costs of the cutter and the soft and dragged bodies, at several sizes so the growth shows;
// counters give the cost per triangle or vertex.
#include <benchmark/benchmark.h>

#include "effects/components/JellyObject.h"
#include "effects/components/MeshCutter.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace {

using namespace engine;

// One slanted cut through the middle of a sphere of about 4 x segments^2 triangles.
void BM_MeshCut(benchmark::State& state) {
    auto sphere = Mesh::Primitive(PrimitiveType::Sphere, int(state.range(0)));
    effects::MeshCutter cutter;
    const effects::CutPlane plane{glm::normalize(Vec3(0.3f, 1, 0.2f)), 0.05f};
    std::shared_ptr<Mesh> a, b;
    for (auto _ : state) {
        cutter.CutMesh(*sphere, plane, a, b);
        benchmark::DoNotOptimize(a.get());
    }
    const double triangles = double(sphere->triangles.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["per_triangle"] = benchmark::Counter(
        triangles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MeshCut)->Arg(12)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// One frame of a jelly's deformation (drift of 8 points, weighted vertex moves, normals) on
// a sphere of about 2 x segments^2 vertices.
void BM_JellyFrame(benchmark::State& state) {
    World w;
    auto* go = GameObject::Create("Jelly");
    go->AddComponent<MeshFilter>()->SetMesh(
        Mesh::Primitive(PrimitiveType::Sphere, int(state.range(0))));
    auto* jelly = go->AddComponent<effects::JellyObject>();
    jelly->IsKinematic = true;
    w.Tick(0.02f);
    jelly->Jump(3);
    w.Tick(0.02f);
    for (auto _ : state) {
        jelly->Deform();
        benchmark::DoNotOptimize(jelly->JellyMesh()->vertices.data());
    }
    const double verts = double(jelly->JellyMesh()->vertices.size());
    state.counters["vertices"] = verts;
    state.counters["per_vertex"] = benchmark::Counter(
        verts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JellyFrame)->Arg(12)->Arg(31)->Arg(63)->Unit(benchmark::kMicrosecond);

}  // namespace
