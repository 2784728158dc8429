#pragma once
// QvFluidWave: a body of liquid built inside a container. A round surface whose rim reaches
// the container's walls (found by rays), closed by side walls and a bottom, rippled by
// circular waves that start where the surface is pressed and fade out.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class MeshRenderer;
class BoxCollider;
}  // namespace engine

namespace effects {

struct QvWaveInfo {
    float Time = 0;
    float MoveSpeed = 5;
    float MaxRange = 1;
    float Frequency = 3;
    float Duration = 1;
    float Damping = 0.1f;
    float DestoryDamping = 0.5f;
    float DestoryDelay = 6;
    engine::Vec2 Position{0};
};

class QvFluidWave : public engine::Component {
    ENGINE_COMPONENT(QvFluidWave, engine::Component)
public:
    float MoveSpeed = 5;
    float MaxRange = 1;
    float Frequency = 3;
    float Duration = 1;
    float Damping = 0.1f;
    float DestoryDamping = 0.5f;
    float DestoryDelay = 6;
    float MaxRadius = 10;
    int Precision = 12;
    int PrecisionCircle = 15;
    bool IsDebug = false;
    int MaxWaveCount = 10;
    uint32_t EdgeLayerMask = 0xffffffffu;

    using EventNotify = engine::Event<void(QvFluidWave*)>;
    EventNotify OnTouch;

    float BaseHeight() const { return mBaseHeight; }
    void SetBaseHeight(float h);
    engine::Color Color() const { return mColor; }
    void SetColor(engine::Color c);
    float SmoothValue() const { return mSmoothValue; }
    void SetSmoothValue(float v);

    void AddWaveInLocalPosition(const engine::Vec2& pos);
    void AddWaveInWorldPosition(const engine::Vec3& pos);
    void AddWaveInLocalPosition(const engine::Vec2& pos, float moveSpeed, float maxRange,
                                float frequency, float damping, float duration,
                                float destoryDamping, float destoryDelay);
    void AddWaveInWorldPosition(const engine::Vec3& pos, float moveSpeed, float maxRange,
                                float frequency, float damping, float duration,
                                float destoryDamping, float destoryDelay);
    static float CalcWaveDepth(const QvWaveInfo& waveSource, const engine::Vec2& point);
    void CalcEdgeRayTests(const engine::Vec3& srcPoint);

    void Start() override;
    void Update() override;
    void OnPress(bool pressed) override;

    // Read access for tests and tools.
    const std::vector<QvWaveInfo>& Waves() const { return mWaves; }
    const std::shared_ptr<engine::Mesh>& SurfaceMesh() const { return mMesh; }
    const std::vector<engine::Vec3>& RimPoints() const { return mRayTests; }
    // One frame of the surface's work with a given step (Update uses the frame time).
    void Step(float dt);

    static void Describe(engine::TypeBuilder<QvFluidWave>& t);

private:
    void InitMeshAndMeshRender();
    void InitVertices();
    void UpdateHeight();
    void UpdateVertices();
    void UpdateWaves(float dt);
    void UpdateNormals();
    // Each wave keeps the distance of every surface vertex to its centre, found once: the
    // vertices move only up and down until the rim is rebuilt.
    void CacheWaveDistances(size_t wave);
    void CacheAllWaveDistances();
    int Spokes() const;
    int Rings() const;

    float mBaseHeight = 1;
    engine::Color mColor{0.1f, 0.8f, 1, 0.9f};
    float mSmoothValue = 5;

    std::shared_ptr<engine::Mesh> mMesh;
    engine::MeshRenderer* mMeshRender = nullptr;
    std::shared_ptr<engine::Material> mMaterial;
    std::vector<engine::Vec3> mVertices;
    std::vector<engine::Color> mColors;
    std::vector<engine::Vec3> mNormals;
    std::vector<uint32_t> mIndices;
    int mWaveVerticeEndIndex = 0;
    std::vector<engine::Vec3> mRayTests;
    std::vector<QvWaveInfo> mWaves;
    bool mBaseHeightDirty = true;
    engine::Ref<engine::BoxCollider> mCollider;
    int mP = 0, mR = 0;                 // spokes and rings the mesh was built with
    size_t mStride = 0;                 // surface vertices, rounded up to whole batches
    std::vector<float> mWaveDistances;  // mStride per wave, in the order of mWaves
    std::vector<float> mHeights;        // mStride surface heights of this frame
};

}  // namespace effects
