/*
 * Turns a press and release of finger 0 into one cut. Update remembers where the finger went down
 * and hands both ends to Swipe on release, which builds the plane, gathers the CuttingTool objects
 * under the segment and cuts them. Only cuts that yield a piece behind the plane are counted.
 */
#include "effects/components/KnifeSwipe.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

namespace effects {

using engine::Vec2;
using engine::Vec3;

void KnifeSwipe::Describe(engine::TypeBuilder<KnifeSwipe>& t) {
    t.Setting("MinSwipePixels", &KnifeSwipe::MinSwipePixels).Setting("Label", &KnifeSwipe::Label);
}

void KnifeSwipe::Start() {
    ShowCount();
}

void KnifeSwipe::ShowCount() {
    if (Label) Label->Text = fmt::format("Cuts: {}  切了: {}", Cuts, Cuts);
}

void KnifeSwipe::Update() {
    for (const auto& t : engine::Input::Touches()) {
        if (t.fingerId != 0) continue;  // one knife
        if (t.phase == engine::TouchPhase::Began) {
            mDown = true;
            mStart = t.position;
        } else if ((t.phase == engine::TouchPhase::Ended ||
                    t.phase == engine::TouchPhase::Canceled) &&
                   mDown) {
            mDown = false;
            Swipe(mStart, t.position);
        }
    }
}

int KnifeSwipe::Swipe(const Vec2& from, const Vec2& to) {
    auto* cam = engine::Camera::Main();
    if (!cam || glm::distance(from, to) < MinSwipePixels) return 0;
    const engine::Ray a = cam->ScreenPointToRay(from), b = cam->ScreenPointToRay(to);
    // Both rays lie in the plane, so their cross product is its normal. Parallel rays give no
    // plane, hence the length test.
    const Vec3 n = glm::cross(a.direction, b.direction);
    const float len = glm::length(n);
    if (len <= 1e-6f) return 0;
    const CutPlane plane = CutPlane::Through(n / len, a.origin);

    // Whatever lies under the swipe, each object once.
    std::vector<engine::Ref<CuttingTool>> targets;
    constexpr int kSamples = 32;
    // Both ends are included, so 33 rays are cast: a 320 pixel swipe is sampled every 10 pixels.
    for (int i = 0; i <= kSamples; ++i) {
        const Vec2 at = glm::mix(from, to, float(i) / kSamples);
        for (const auto& hit : engine::Physics::RaycastAll(cam->ScreenPointToRay(at))) {
            auto* tool = hit.collider->GetComponent<CuttingTool>();
            if (!tool) continue;
            if (std::none_of(targets.begin(), targets.end(),
                             [&](const auto& r) { return r.Get() == tool; }))
                targets.emplace_back(tool);
        }
    }
    int cut = 0;
    // Cutting waits until all hits are gathered, so new pieces are not cut by the same swipe. A
    // target may be gone by its turn.
    for (auto& target : targets) {
        if (!target) continue;
        engine::GameObject *behind = nullptr, *front = nullptr;
        target->Cut(plane, behind, front);
        cut += behind != nullptr;
    }
    Cuts += cut;
    if (cut) ShowCount();
    return cut;
}

}  // namespace effects

ENGINE_REGISTER(effects::KnifeSwipe)
