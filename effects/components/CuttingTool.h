#pragma once
// CuttingTool: a solid object that can be cut in two by a world-space plane. A cut
// replaces the object by two clones, each with one capped half of the mesh, a mass in
// proportion to its volume and a push away from the cut; a half that is too light is
// thrown aside and destroyed a little later. The halves can be cut again.
#include <memory>

#include "effects/components/MeshCutter.h"
#include "engine/core/Core.h"

namespace engine {
class MeshFilter;
}

namespace effects {

class CuttingTool : public engine::Component {
    ENGINE_COMPONENT(CuttingTool, engine::Component)
public:
    float CutForce = 100;
    bool IsAutoDiscard = true;
    float DiscardMinMass = 0.1f;
    engine::Vec3 DiscardForceDir{1, 1, 1};
    float DiscardForceScale = 1;
    float DiscardDelay = 2;
    bool IsCollision = false;
    engine::Vec2 SectionUvOffset{0, 0};
    engine::Vec2 SectionUvSize{1, 1};
    bool IsQuad = true;
    bool IsCenter = true;
    bool IsDebug = false;

    // retGo1: the half behind the plane, retGo2: the half in front. Both null when the
    // object is locked, or when the plane would leave one half empty or flat.
    void Cut(const CutPlane& p, engine::GameObject*& retGo1, engine::GameObject*& retGo2);
    float QueryVolume() const { return mVolume; }
    bool IsLocked() const { return mIsLocked; }
    engine::Vec3 CutForceDir() const { return mCutForceDir; }
    void InitForce();
    engine::GameObject* CreateNewObject(const std::shared_ptr<engine::Mesh>& mesh,
                                        const engine::Vec3& force);
    void DoDestroy();

    void Start() override;

    static void Describe(engine::TypeBuilder<CuttingTool>& t);

private:
    engine::Vec3 mCutForceDir{0};
    bool mIsLocked = true;
    engine::MeshFilter* mMeshFilter = nullptr;
    std::unique_ptr<MeshCutter> mMeshCutter;
    float mVolume = 1;
};

}  // namespace effects
