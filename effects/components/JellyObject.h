#pragma once
// JellyObject: makes a mesh wobble like jelly. A small rig of physics points stands in for
// the object: a main point carries it and outer points hang on it by springs. Each frame
// the object follows the main point and every vertex (and every marked child) moves by an
// inverse-distance mix of how far the outer points drifted from their rest places.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Mesh.h"

namespace engine {
class Rigidbody;
}

namespace effects {

class JellyObject : public engine::Component {
    ENGINE_COMPONENT(JellyObject, engine::Component)
public:
    struct ReferencePoint {
        engine::Ref<engine::Rigidbody> Target;
        engine::Vec3 InitialPos{0};
        engine::Vec3 OffsetPerFrame{0};
    };

    std::string SubGameObjectName = "SubGameObject";
    float ViscosityFactor = 1;
    float ReferencePointRadius = 0.1f;
    bool IsInterconnect = true;
    engine::Ref<engine::GameObject> ReferencePointRoot;
    bool IsKinematic = false;
    float Mass = 1;
    float Drag = 0.1f;
    float JDamper = 0;
    float JSpring = 10;

    void Jump(float force);
    void RefreshReferencePoints();
    void RefreshPhysicsParam();
    engine::Vec3 O2W(const engine::Vec3& localPos) const;
    engine::Vec3 W2O(const engine::Vec3& worldPos) const;

    // Inverse-distance weights of one point p against rest positions: |p - r|^factor
    // inverted and normalised to sum 1; a point sitting on a rest position takes its weight.
    static std::vector<float> Weights(const engine::Vec3& p, const std::vector<engine::Vec3>& rests,
                                      float factor);

    void Start() override;
    void Update() override;
    // One frame's deformation (Update runs it).
    void Deform();

    const std::vector<ReferencePoint>& ReferencePoints() const { return mReferencePoints; }
    const std::vector<float>& VertexWeights() const { return mVertexViscosityMap; }
    const std::shared_ptr<engine::Mesh>& JellyMesh() const { return mMesh; }
    const std::vector<engine::Vec3>& InitialVertices() const { return mInitialVertices; }
    engine::Rigidbody* MainBody() const { return mMainRigidbody; }

    static void Describe(engine::TypeBuilder<JellyObject>& t);

private:
    void CreateReferencePoints();
    void CreatePhysicsObject();
    void CreateSprings();
    void IgnoreRigCollisions();
    void CalcViscosityMap();
    engine::Rigidbody* MakeBody(engine::GameObject& go);
    engine::Vec3 WeightedOffset(const float* weights) const;

    std::shared_ptr<engine::Mesh> mMesh;
    std::vector<engine::Vec3> mVertices;
    std::vector<engine::Vec3> mInitialVertices;
    engine::Ref<engine::Rigidbody> mMainRigidbody;
    std::vector<ReferencePoint> mReferencePoints;
    std::vector<float> mVertexViscosityMap;  // vertices x points
    std::vector<float> mSubViscosityMap;     // sub-objects x points
    std::vector<engine::Ref<engine::GameObject>> mSubObjects;
    std::vector<engine::Vec3> mSubInitialPositions;
    bool mReady = false;
};

}  // namespace effects
