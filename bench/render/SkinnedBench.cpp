// Skinned models: twelve walking puppies of about 3,000 triangles each in the lit
// yard under 200 widgets at 1280x720; the per-frame pose work of those twelve; loading one
// puppy file. The puppy is the test model written by tests/engine/render/data/make_models.py.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "bench/common/LitYard.h"
#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

const std::string kPuppy = std::string(PUPPY_MODEL_DATA_DIR) + "/TestPuppy.glb";

std::shared_ptr<Model> PuppyModel() {
    static const auto model = Model::ParseFile(kPuppy, "TestPuppy.glb", "");
    return model;
}

// The lit yard and 200 sprites on a UI camera over it.
void BuildYard(int widgets) {
    bench::BuildLitYard();
    UICamera::Reset();
    auto* r = GameObject::Create("UI Root");
    r->SetLayer(5);
    r->AddComponent<UIRoot>()->ManualHeight = 720;
    auto* cg = GameObject::Create("Camera", &r->GetTransform());
    cg->SetLayer(5);
    auto* ui = cg->AddComponent<Camera>();
    ui->Orthographic = true;
    ui->OrthographicSize = 1;
    ui->NearClipPlane = -10;
    ui->FarClipPlane = 10;
    ui->CullingMask = 1u << 5;
    ui->ClearFlags = CameraClearFlags::Depth;
    ui->Depth = 1;
    cg->AddComponent<UICamera>();
    r->AddComponent<UIPanel>();
    for (int i = 0; i < widgets; ++i) {
        auto* g = GameObject::Create("w", &r->GetTransform());
        g->SetLayer(5);
        g->GetTransform().SetLocalPosition(
            {-600 + float(i % 20) * 60, -300 + float(i / 20) * 60, 0});
        auto* s = g->AddComponent<UISprite>();
        s->SetDimensions(50, 50);
        s->SetDepth(i);
        s->SetColor(Color(1, 1, 1, 0.5f));
    }
}

// Twelve puppies in two rows in front of the props, walking; or, baked, the same shapes
// as plain meshes (and plain stand-ins) standing still.
std::vector<GameObject*> PlacePuppies(bool skinned) {
    std::vector<GameObject*> out;
    for (int i = 0; i < 12; ++i) {
        GameObject* p = PuppyModel()->Instantiate();
        p->GetTransform().SetPosition({float(i % 6) * 2.2f - 5.5f, 0, float(i / 6) * 2.5f - 6});
        p->GetTransform().SetLocalScale(Vec3(2));
        auto* anim = p->GetComponent<Animation>();
        anim->Play("A_walk");
        anim->GetState("A_walk")->SetTime(0.07f * float(i));
        if (!skinned) {
            anim->Sample();
            auto* r = p->GetComponentInChildren<SkinnedMeshRenderer>();
            auto baked = std::make_shared<Mesh>();
            r->BakeMesh(*baked);
            // Its stand-ins baked in the same pose, so both arms draw the same triangles.
            std::vector<Mesh::Lod> lods;
            for (const Mesh::Lod& l : r->SharedMesh()->Lods()) {
                auto level = std::make_shared<Mesh>();
                SkinnedMeshRenderer::Skin(*l.mesh, r->CurrentPose(), *level);
                lods.push_back({std::move(level), l.maxPixelsPerUnit});
            }
            baked->SetLods(std::move(lods));
            r->GetGameObject().AddComponent<MeshFilter>()->SetMesh(baked);
            r->GetGameObject().AddComponent<MeshRenderer>()->SetSharedMaterials(
                r->SharedMaterials());
            r->SetEnabled(false);
            anim->Stop();
        }
        out.push_back(p);
    }
    return out;
}

// Arg 1: skinned puppies walking; arg 0: the same puppies baked and still, so the
// difference is what skinning costs the frame.
void BM_SkinnedPuppiesFrame(benchmark::State& state) {
    if (!bench::OpenLitDisplay(state)) return;
    {
        World w;
        Display::AttachToWorld();
        BuildYard(200);
        const auto puppies = PlacePuppies(state.range(0) != 0);
        for (int i = 0; i < 3; ++i) w.Tick(0.016f);
        bench::FrameProbe probe;
        float t = 0;
        const uint64_t listedBefore = RenderSystem::TrianglesListed();
        for (auto _ : state) {
            t += 0.016f;
            // Walking: the clips play, and each puppy moves along a little.
            for (size_t i = 0; i < puppies.size(); ++i) {
                Transform& tr = puppies[i]->GetTransform();
                Vec3 p = tr.Position();
                p.z = float(i / 6) * 2.5f - 6 + 0.5f * std::sin(t + float(i));
                tr.SetPosition(p);
            }
            w.Tick(0.016f);
            probe.Wait();
        }
        state.counters["triangles_each"] =
            double(PuppyModel()->Meshes().front().mesh->triangles.size() / 3);
        // Every camera's, stand-ins counted as drawn.
        state.counters["triangles_listed"] =
            benchmark::Counter(double(RenderSystem::TrianglesListed() - listedBefore),
                               benchmark::Counter::kAvgIterations);
        UICamera::Reset();
    }
    Display::Close();
}
BENCHMARK(BM_SkinnedPuppiesFrame)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The CPU side of skinning in a frame: twelve puppies' clips sampled and their bone
// palettes and posed boxes made (the GPU moves the vertices; see the frame above).
void BM_Skinning(benchmark::State& state) {
    World w;
    const auto puppies = PlacePuppies(true);
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<Animation*> anims;
    for (GameObject* p : puppies) {
        renderers.push_back(p->GetComponentInChildren<SkinnedMeshRenderer>());
        anims.push_back(p->GetComponent<Animation>());
    }
    for (auto _ : state) {
        for (Animation* a : anims) a->Step(0.016f);
        for (SkinnedMeshRenderer* r : renderers) benchmark::DoNotOptimize(r->CurrentPose().data());
    }
    state.counters["bones_each"] = double(renderers.front()->Bones().size());
}
BENCHMARK(BM_Skinning)->Unit(benchmark::kMicrosecond);

// The same with the vertices posed on the CPU, as on a software rasteriser: the clips, the
// palettes and each puppy's full mesh posed (the finest level a camera can pick).
void BM_SkinningCpu(benchmark::State& state) {
    SkinnedMeshRenderer::OverrideCpuSkinning(true);
    {
        World w;
        const auto puppies = PlacePuppies(true);
        std::vector<SkinnedMeshRenderer*> renderers;
        std::vector<Animation*> anims;
        for (GameObject* p : puppies) {
            renderers.push_back(p->GetComponentInChildren<SkinnedMeshRenderer>());
            anims.push_back(p->GetComponent<Animation>());
        }
        size_t vertices = 0;
        for (auto _ : state) {
            vertices = 0;
            for (Animation* a : anims) a->Step(0.016f);
            for (SkinnedMeshRenderer* r : renderers) {
                const Mesh& drawn = r->DrawMesh()->ForPixelsPerUnit(1e9f);
                vertices += drawn.vertices.size();
                benchmark::DoNotOptimize(drawn.vertices.data());
            }
        }
        state.counters["vertices_posed"] = double(vertices);
    }
    SkinnedMeshRenderer::OverrideCpuSkinning(std::nullopt);
}
BENCHMARK(BM_SkinningCpu)->Unit(benchmark::kMicrosecond);

// Reading one puppy file (warm: the file is in the page cache) into a model. Arg 0: the
// test puppy; arg 1: the game's first puppy, once the art is in the tree.
void BM_LoadPuppyGlb(benchmark::State& state) {
    World w;
    const std::string file = state.range(0) == 0 ? kPuppy : std::string(PUPPY_GAME_PUPPY);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        state.SkipWithError("the game's puppies are not in this tree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Model::ParseFile(file, file, ""));
}
BENCHMARK(BM_LoadPuppyGlb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
