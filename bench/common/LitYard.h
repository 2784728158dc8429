#pragma once
// The lit yard the frame benchmarks share: a camera, the sun, a lamp, a ground and 499
// mixed primitives in eight materials, all at 1280x720 on a headless display.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace bench {

// Opens the headless display; false (and the benchmark skipped) without OpenGL.
inline bool OpenLitDisplay(benchmark::State& state, int samples = 0) {
    engine::DisplayOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    o.samples = samples;
    engine::Display::Close();
    engine::Display::Open(o);
    if (!engine::Display::IsNull()) return true;
    state.SkipWithError("no OpenGL");
    engine::Display::Close();
    return false;
}

inline void BuildLitYard() {
    using namespace engine;
    GameObject* camGo = GameObject::Create("Camera");
    camGo->SetTag("MainCamera");
    camGo->GetTransform().SetPosition({0, 18, -30});
    camGo->GetTransform().LookAt(Vec3(0));
    auto* cam = camGo->AddComponent<Camera>();
    cam->ClearFlags = CameraClearFlags::SolidColor;
    cam->CullingMask = 1u << 0;
    GameObject* sun = GameObject::Create("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->GetTransform().SetPosition({0, 3, 0});
    auto* point = lamp->AddComponent<Light>();
    point->Type = LightType::Point;
    point->Range = 15;
    const PrimitiveType shapes[] = {PrimitiveType::Box, PrimitiveType::Sphere,
                                    PrimitiveType::Capsule, PrimitiveType::Cylinder};
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (auto s : shapes) meshes.push_back(Mesh::Primitive(s));
    std::vector<std::shared_ptr<Material>> mats;
    for (int i = 0; i < 8; ++i) {
        auto m = Material::Create(i % 4 == 3 ? "Custom/HueShift" : "Mobile/Diffuse");
        m->SetColor(Color(0.3f + 0.09f * i, 0.8f - 0.07f * i, 0.5f, 1));
        m->SetFloat("_HueFactor", 1);
        mats.push_back(m);
    }
    GameObject* ground = GameObject::Create("Ground");
    ground->GetTransform().SetLocalScale(Vec3(5, 1, 5));
    ground->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Plane));
    ground->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[0]);
    for (int i = 0; i < 499; ++i) {
        GameObject* go = GameObject::Create("Thing");
        go->GetTransform().SetPosition(
            {float(i % 25) * 1.6f - 20, 0.5f, float(i / 25) * 1.6f - 15});
        go->GetTransform().SetEulerAngles({0, float(i * 37 % 360), 0});
        go->AddComponent<MeshFilter>()->SetMesh(meshes[size_t(i) % meshes.size()]);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[size_t(i) % mats.size()]);
    }
}

// `count` blob shadows projected straight down onto the yard, as characters cast them: each
// one draws the ground and whatever else stands in its box once more.
inline void AddShadowProjectors(int count) {
    using namespace engine;
    auto blob = Texture::Create(32, 32);
    std::vector<Color> px(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float r = glm::length(Vec2(float(x) - 15.5f, float(y) - 15.5f)) / 16.0f;
            px[size_t(y) * 32 + size_t(x)] = Color(0, 0, 0, std::clamp(1 - r, 0.0f, 1.0f));
        }
    blob->SetPixels(px);
    blob->WrapMode = TextureWrapMode::Clamp;
    auto shadow = Material::Create("Projector/Multiply");
    shadow->SetTexture("_ShadowTex", blob);
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Shadow");
        go->GetTransform().SetPosition({float(i % 6) * 5.0f - 12.5f, 3, float(i / 6) * 6.0f - 6});
        go->GetTransform().SetEulerAngles({90, 0, 0});
        auto* p = go->AddComponent<Projector>();
        p->Material = shadow;
        p->OrthographicSize = 0.8f;
        p->FarClipPlane = 5;
    }
}

// Reading one pixel waits for the frame, so a figure is the whole frame, not its submission.
class FrameProbe {
public:
    FrameProbe() : mProbe(engine::Texture::Create(1, 1)) {}
    void Wait() {
        mProbe->ReadPixels({640, 360, 1, 1}, 0, 0);
        benchmark::DoNotOptimize(mProbe->RawPixels().data());
    }

private:
    std::shared_ptr<engine::Texture> mProbe;
};

}  // namespace bench
