// The bathing page on the headless renderer at 1280x720: one whole frame (the tick and the
// wait for its pixels) at its busiest, with 160 bubbles on the puppy and the shower running;
// the ray casts of one brush step; placing one bubble; and building the scene warm.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "activities/bathing/P001AniAI.h"
#include "activities/bathing/P001Scene.h"
#include "bench/common/PageBench.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "framework/util/ToolUtils.h"

namespace {

using engine::Vec2;
using engine::Vec3;

struct PageHost : bench::PageHost {
    PageHost() : bench::PageHost("P001") {}
    P001Scene* Page() const {
        engine::GameObject* go = host->Find("P001");
        return go ? go->GetComponent<P001Scene>() : nullptr;
    }
    static Vec2 ScreenOf(const Vec3& world) {
        const Vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, float(engine::Screen::Height()) - s.y};
    }
    static Vec2 GripOf(const engine::GameObject& item) {
        auto* box = item.GetComponent<engine::BoxCollider>();
        return ScreenOf(item.GetTransform().TransformPoint(box ? Vec3(box->Center) : Vec3(0)));
    }
    bool Ready(const engine::GameObject* item) const {
        auto* c = item ? item->GetComponent<engine::Collider>() : nullptr;
        return c && c->Enabled() && !engine::Tweens::IsTweening(&item->GetTransform()) &&
               !engine::Tweens::IsTweening(&engine::Camera::Main()->GetTransform());
    }
    // Until the page has begun and the item (read anew each frame) takes touches.
    template <class Item>
    bool WaitFor(Item item) {
        for (int i = 0; i < 600 && !(Page() && Ready(item(*Page()))); ++i) host->Frames(1);
        return Page() && Ready(item(*Page()));
    }
    static engine::GameObject* Brush(const P001Scene& p) { return p.mItemSoap.Get(); }
    static engine::GameObject* Head(const P001Scene& p) { return p.mItemJetRose.Get(); }
    // Scrubs all 160 bubbles on (a bubble every step: no cool-down), then holds the shower
    // head with the water running over the puppy.
    bool BusiestMoment() {
        if (!WaitFor(Brush)) return false;
        P001Scene* p = Page();
        p->mBubbleCDTime = 0;
        const Vec2 grip = GripOf(*p->mItemSoap);
        host->Press(grip.x, grip.y);
        host->Frames(1);
        host->Move(grip.x - 20, grip.y);
        host->Frames(1);
        const Vec2 offset = grip - ScreenOf(p->mItemSoap->GetTransform().Position());
        const engine::Transform& dog = p->mAniAI->GetTransform();
        for (int i = 0; i < 2000 && p->mBubbleCount < p->mBubbleMaxNum; ++i) {
            const Vec3 at =
                dog.Position() + Vec3(0.06f * float(i % 5 - 2), 0.2f + 0.04f * float(i % 7), 0);
            const Vec2 s = ScreenOf(at) + offset;
            host->Move(s.x, s.y);
            host->Frames(1);
        }
        host->Release(640, 360);
        if (!WaitFor(Head)) return false;
        const Vec2 head = GripOf(*p->mItemJetRose);
        host->Press(head.x, head.y);
        host->Frames(1);
        host->Move(head.x + 20, head.y);
        host->Frames(20);
        return true;
    }
};

// Times 150 frames once `setup` has brought the page to the moment to measure; `step` runs
// before each frame. The counters give the median and the 90th percentile of a frame.
template <class Setup, class Step>
void TimeFrames(benchmark::State& state, Setup setup, Step step) {
    bench::FrameTimes times;
    for (auto _ : state) {
        PageHost page;
        if (!page.Drawing()) {
            state.SkipWithError("no page or no GL");
            return;
        }
        if (!setup(page)) {
            state.SkipWithError("the page did not reach the moment");
            return;
        }
        state.SetIterationTime(times.Run(*page.host, 150, [&](int i) { step(page, i); }));
        state.counters["bubbles"] = page.Page()->mBubbleCount;
        state.counters["water_hits"] = page.Page()->mAniAI->mWathCount;
    }
    times.Report(state);
}

// The busiest moment: 160 bubbles on the puppy and the jet running over it, the head swept
// to and fro as a child does.
void BM_P001FrameWithBubblesAndWater(benchmark::State& state) {
    TimeFrames(
        state, [](PageHost& page) { return page.BusiestMoment(); },
        [](PageHost& page, int i) {
            const Vec2 head = PageHost::GripOf(*page.Page()->mItemJetRose);
            page.host->Move(640 + 20 + float((i % 30) - 15) * 4, head.y);
        });
}
BENCHMARK(BM_P001FrameWithBubblesAndWater)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

// The bathroom alone, the brush waiting at its place: what the scene costs before a bubble.
void BM_P001FrameBeforeTheScrub(benchmark::State& state) {
    TimeFrames(
        state, [](PageHost& page) { return page.WaitFor(PageHost::Brush); }, [](PageHost&, int) {});
}
BENCHMARK(BM_P001FrameBeforeTheScrub)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

// The ray casts of one bubble-placing brush step over the baked body: the ray through the
// brush and the second ray from behind, with their walks.
void BM_P001BrushStepRays(benchmark::State& state) {
    PageHost page;
    if (!page.host->Ok() || !page.WaitFor(PageHost::Brush)) {
        state.SkipWithError("no page");
        return;
    }
    P001Scene* p = page.Page();
    engine::Camera* cam = engine::Camera::Main();
    const Vec3 body = p->mAniAI->GetTransform().Position() + Vec3(0, 0.3f, 0);
    const Vec3 s = cam->WorldToScreenPoint(body);
    int found = 0;
    for (auto _ : state) {
        const auto point = P001Scene::BodyPoint(
            engine::Physics::RaycastAll(cam->ScreenPointToRay(Vec2(s.x, s.y))));
        if (point) {
            ++found;
            benchmark::DoNotOptimize(P001Scene::SecondPoint(
                engine::Physics::RaycastAll({*point + Vec3(0, 0, 1), Vec3(0, 0, -1)})));
        }
    }
    if (found == 0) state.SkipWithError("the ray missed the puppy");
}
BENCHMARK(BM_P001BrushStepRays)->Unit(benchmark::kMicrosecond);

// One soap bubble: cloned from its template onto the puppy with its endless pulse.
void BM_P001PlaceBubble(benchmark::State& state) {
    PageHost page;
    P001Scene* p = page.Page();
    if (!page.host->Ok() || !p || !p->mAniAI) {
        state.SkipWithError("no page");
        return;
    }
    engine::GameObject* dog = &p->mAniAI->GetGameObject();
    std::vector<engine::GameObject*> made;
    int n = 0;
    for (auto _ : state) {
        engine::GameObject* b = ToolUtils::InstantiatePrefab(
            std::string(P001Scene::kBubblePrefix) + std::to_string(1 + n++ % 3), dog, true);
        b->GetTransform().SetPosition(dog->GetTransform().Position());
        engine::Tweens::Scale(b->GetTransform(), Vec3(0.85f), 0.5f)
            .SetLoops(-1, engine::LoopType::Yoyo);
        made.push_back(b);
        if (made.size() == 160) {
            state.PauseTiming();
            for (auto* go : made) engine::Object::DestroyImmediate(go);
            made.clear();
            page.host->Frames(1);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_P001PlaceBubble)->Unit(benchmark::kMicrosecond);

// Building the page's scene from its file, warm (templates, models and atlases cached).
void BM_BuildP001Scene(benchmark::State& state) {
    bench::BuildSceneWarm(state, "P001");
}
BENCHMARK(BM_BuildP001Scene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
