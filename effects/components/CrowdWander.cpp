/*
 * Walks a crowd across a flat area and reports which shadow mode is on. Update passes the frame
 * time to Step, which moves the units, then compares the mode with the one last shown and writes
 * the label only on a change. Walkers are paired with units by list index.
 */
#include "effects/components/CrowdWander.h"

#include <cmath>

#include "effects/components/ProjectorShadow.h"
#include "engine/render/Render.h"
#include "framework/components/SceneComponents.h"

namespace effects {

using engine::Random;
using engine::Vec3;

void CrowdWander::Describe(engine::TypeBuilder<CrowdWander>& t) {
    t.Setting("Speed", &CrowdWander::Speed)
        .Setting("MaxTurn", &CrowdWander::MaxTurn)
        .Setting("Range", &CrowdWander::Range)
        .Setting("ModeLabel", &CrowdWander::ModeLabel)
        .Setting("Shadow", &CrowdWander::Shadow);
}

void CrowdWander::Update() {
    Step(engine::Time::DeltaTime());
    if (ModeLabel && Shadow) {
        const int mode = Shadow->mUseCommandBuf ? 1 : 0;
        if (mode != mShownMode) {
            mShownMode = mode;
            engine::Log::InfoF("Crowd: shadows {}", mode ? "from the unit list" : "by layer");
            ModeLabel->Text = mode ? "Shadows of the units in view  视野里的小人投影子"
                                   : "Shadows by layer  按图层投影子";
        }
    }
}

void CrowdWander::Step(float dt) {
    const auto* units = UnitManager::Instance;
    if (!units || !(dt > 0)) return;
    const auto& list = units->UnitList();
    // Walkers are only added, never removed, so every index of the unit list has one. The random
    // first wait keeps the units from turning in step.
    while (mWalkers.size() < list.size())
        mWalkers.push_back({Random::Range(0.0f, 360.0f), 0, Random::Range(0.0f, 2.0f)});
    for (size_t i = 0; i < list.size(); ++i) {
        engine::GameObject* unit = list[i].Get();
        if (!unit) continue;
        Walker& w = mWalkers[i];
        engine::Transform& t = unit->GetTransform();
        const Vec3 p = t.Position();
        if (std::abs(p.x) > Range || std::abs(p.z) > Range) {
            // Head back towards the middle of the meadow.
            w.heading = glm::degrees(std::atan2(-p.x, -p.z));
            w.turn = 0;
        } else if ((w.untilChange -= dt) <= 0) {
            w.turn = Random::Range(-MaxTurn, MaxTurn);
            w.untilChange = Random::Range(1.0f, 3.0f);
        }
        w.heading = std::fmod(w.heading + w.turn * dt, 360.0f);
        const float rad = glm::radians(w.heading);
        t.SetPositionAndRotation(p + Vec3(std::sin(rad), 0, std::cos(rad)) * (Speed * dt),
                                 engine::math::Euler(Vec3(0, w.heading, 0)));
    }
}

}  // namespace effects

ENGINE_REGISTER(effects::CrowdWander)
