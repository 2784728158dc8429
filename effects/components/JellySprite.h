#pragma once
// JellySprite: a flat textured sprite that wobbles as a 2D soft body. It builds its own grid
// mesh, a ring of small 2D bodies around a main point tied by 2D springs, and every frame
// moves each vertex by an inverse-distance mix of how far the ring points drifted from their
// rest offsets, seen from the main point. The sprite follows the main point.
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Mesh.h"

namespace engine {
class Rigidbody2D;
class CircleCollider2D;
class Material;
}  // namespace engine

namespace effects {

class P002Bubble;

class JellySprite : public engine::Component {
    ENGINE_COMPONENT(JellySprite, engine::Component)
public:
    struct ReferencePoint {
        engine::Ref<engine::GameObject> mTrans;
        engine::Ref<engine::Rigidbody2D> mRigidBody2D;
        engine::Ref<engine::CircleCollider2D> mCircleCollider2D;
        engine::Vec3 mInitialOffset{0};
        bool mIsDummy = false;
    };
    // Fewer ring points than this make no closed ring (one would be joined to itself).
    static constexpr int kMinReferencePoints = 3;

    float mMass = 1;
    int mVertexDensity = 10;
    float mCircleRadius = 0.25f;
    float mViscosityFactor = 2;
    float mFrequency = 3;
    float mDampingRatio = 0;
    bool mLockRotation = true;
    float mGravityScale = 1;
    bool mMainBodyKinematic = false;
    float mDrag = 0;
    float mAngularDrag = 0.05f;
    int mReferencePointNum = 8;
    engine::Vec2 mSoftBodyScale{1, 1};
    bool mIsInterconnect = false;
    float mScaleAdjustFactor = 0.9f;
    engine::Vec2 mMeshBounds{1, 1};

    void Initialize();
    void AddForce(const engine::Vec2& force);
    void AddForceAtPosition(const engine::Vec2& force, const engine::Vec2& position);
    void SetKinematic(bool isKinematic, bool mainPointOnly);
    void SetGravityScale(float scale);
    void Scale(float scaleRatio);
    int GetMainPointIndex() const;
    static P002Bubble* GenerateJellyBubble(int num, engine::Transform* parent, int index,
                                           const engine::Vec3& pos, bool isEnable);
    // The bubble size of a number: capped at 12.
    static float BubbleSize(int num);

    bool IsInitialized() const { return mInitialized; }
    const std::vector<ReferencePoint>& ReferencePoints() const { return mReferencePoints; }
    const std::shared_ptr<engine::Mesh>& SpriteMesh() const { return mSpriteMesh; }
    const std::vector<engine::Vec3>& InitialVertices() const { return mInitialVertexPositions; }
    const std::vector<float>& VertexWeights() const { return mVertexViscosityMap; }
    engine::GameObject* ReferencePointParent() const { return mReferencePointParent; }
    // Mesh uploads so far (a body at rest uploads nothing).
    int MeshUploads() const { return mMeshUploads; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The mesh step of a frame (Update runs it).
    void UpdateMesh();

    static void Describe(engine::TypeBuilder<JellySprite>& t);

private:
    void BuildMesh();
    void CreateRigidBodiesCircle();
    ReferencePoint& AddReferencePoint(const engine::Vec3& position, float radius, bool lockRotation,
                                      const char* name);
    void JointPoint(ReferencePoint& p1, ReferencePoint& p2);
    void InitMass();
    void CalculateInitialOffsets();
    void CalculateViscosityMap();

    int mMainPoint = -1;
    std::vector<ReferencePoint> mReferencePoints;
    std::shared_ptr<engine::Mesh> mSpriteMesh;
    std::vector<engine::Vec3> mVertexPositions;
    std::vector<engine::Vec3> mInitialVertexPositions;
    std::vector<float> mVertexViscosityMap;
    engine::Ref<engine::GameObject> mReferencePointParent;
    std::vector<engine::Vec3> mReferencePointPerFrameOffsets;
    std::vector<engine::Material*> mMats;  // the renderer's own copies
    bool mInitialized = false;
    int mMeshUploads = 0;
};

}  // namespace effects
