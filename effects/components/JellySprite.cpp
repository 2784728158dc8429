/*
 * Drives a flat mesh with physics bodies. Initialize has to run before anything moves: it builds
 * the grid, places bodies and springs at rest, records rest offsets and vertex weights, and only
 * then collapses the points to the centre. From then on Update copies the main point's pose to the
 * sprite and feeds the ring's drift through the weights into the vertices. These steps share
 * mReferencePoints, with the main point at index 0 and the ring after it, and the weights and
 * stored offsets use the same indices. Awake and Start only handle a short fade-in.
 */
#include "effects/components/JellySprite.h"

#include <cfloat>
#include <cmath>

#include "effects/components/Bubbles.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Instantiate.h"
#include "engine/tween/Tween.h"

namespace effects {

using engine::Vec2;
using engine::Vec3;

void JellySprite::Describe(engine::TypeBuilder<JellySprite>& t) {
    t.Setting("mMass", &JellySprite::mMass)
        .Setting("mVertexDensity", &JellySprite::mVertexDensity)
        .Setting("mCircleRadius", &JellySprite::mCircleRadius)
        .Setting("mViscosityFactor", &JellySprite::mViscosityFactor)
        .Setting("mFrequency", &JellySprite::mFrequency)
        .Setting("mDampingRatio", &JellySprite::mDampingRatio)
        .Setting("mLockRotation", &JellySprite::mLockRotation)
        .Setting("mGravityScale", &JellySprite::mGravityScale)
        .Setting("mMainBodyKinematic", &JellySprite::mMainBodyKinematic)
        .Setting("mDrag", &JellySprite::mDrag)
        .Setting("mAngularDrag", &JellySprite::mAngularDrag)
        .Setting("mReferencePointNum", &JellySprite::mReferencePointNum)
        .Setting("mSoftBodyScale", &JellySprite::mSoftBodyScale)
        .Setting("mIsInterconnect", &JellySprite::mIsInterconnect)
        .Setting("mScaleAdjustFactor", &JellySprite::mScaleAdjustFactor)
        .Setting("mMeshBounds", &JellySprite::mMeshBounds)
        .Method("Initialize", &JellySprite::Initialize)
        .Method("Scale", &JellySprite::Scale)
        .Method("SetGravityScale", &JellySprite::SetGravityScale);
}

void JellySprite::Awake() {
    // Each sprite fades its own copies, not the shared assets.
    if (auto* r = GetComponent<engine::Renderer>()) mMats = r->GetMaterials();
    // Alpha 0 hides the sprite until Start fades it in, so it does not flash at full opacity
    // first.
    for (auto* m : mMats)
        if (m) m->SetColor(engine::Color(1, 1, 1, 0));
}

void JellySprite::Start() {
    for (auto* m : mMats) {
        if (!m) continue;
        // Bound to this object, the fade dies with it and never touches a freed material.
        engine::Tweens::To<engine::Color>([m] { return m->Color(); },
                                          [m](engine::Color c) { m->SetColor(c); },
                                          engine::Color(1, 1, 1, 1), 0.1f)
            .SetTarget(&GetGameObject());
    }
}

// The reference points hang under this object's parent, as siblings, so destroying the sprite
// would not take them along.
void JellySprite::OnDestroy() {
    if (mReferencePointParent) engine::Object::Destroy(mReferencePointParent.Get());
}

// Builds the body once and returns at once on later calls, so settings such as mMeshBounds must be
// in place before the first one. The steps depend on each other: the bodies need the parent
// object, the offsets need the bodies at rest, and the weights need the offsets.
void JellySprite::Initialize() {
    if (mInitialized) return;
    // The ring is placed through this transform, so the random turn changes where its points sit
    // around the centre. Update later replaces the sprite's own rotation with the main point's.
    GetTransform().SetLocalEulerAngles(Vec3(0, 0, engine::Random::Range(-180.0f, 180.0f)));
    BuildMesh();
    auto* parent = engine::GameObject::Create(GetGameObject().Name() + " Reference Points",
                                              GetTransform().Parent());
    parent->GetTransform().SetLocalScale(Vec3(1));
    mReferencePointParent = parent;
    CreateRigidBodiesCircle();
    InitMass();
    CalculateInitialOffsets();
    CalculateViscosityMap();
    // With the default sizes the ring circles reach the centre and overlap the main one, and after
    // the collapse all of them coincide. Contacts between them would fight the springs.
    for (size_t a = 0; a < mReferencePoints.size(); ++a)
        for (size_t b = a + 1; b < mReferencePoints.size(); ++b)
            if (mReferencePoints[a].mCircleCollider2D && mReferencePoints[b].mCircleCollider2D)
                engine::Physics2D::IgnoreCollision(*mReferencePoints[a].mCircleCollider2D,
                                                   *mReferencePoints[b].mCircleCollider2D);
    // Collapsed at the centre: the springs swell the body into shape with a wobble.
    const Vec3 at = GetTransform().Position();
    // This has to follow the joint setup and CalculateInitialOffsets, which read the rest layout
    // from these positions.
    for (auto& p : mReferencePoints)
        if (!p.mIsDummy && p.mTrans) p.mTrans->GetTransform().SetPosition(at);
    // UpdateMesh indexes this by point, so the sizes must match. Zero stands for the undeformed
    // grid already in the mesh.
    mReferencePointPerFrameOffsets.assign(mReferencePoints.size(), Vec3(0));
    mInitialized = true;
}

// The counts are vertices, not cells: bounds of 2 by 1 with density 4 give a cell of 0.25, so 8 by
// 4 vertices, 7 by 3 quads and 42 triangles, stretched to reach the bounds exactly and centred on
// the origin.
void JellySprite::BuildMesh() {
    const float w = mMeshBounds.x, h = mMeshBounds.y;
    // At least one cell and two vertices a side: a single row would divide by zero.
    const float cell = std::min(w, h) / float(std::max(mVertexDensity, 1));
    const int cols = std::max(2, int(std::ceil(w / cell)));
    const int rows = std::max(2, int(std::ceil(h / cell)));
    mVertexPositions.clear();
    std::vector<Vec2> uvs;
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            mVertexPositions.emplace_back(w / float(cols - 1) * float(i) - w / 2,
                                          h / float(rows - 1) * float(j) - h / 2, 0);
            uvs.emplace_back(float(i) / float(cols - 1), float(j) / float(rows - 1));
        }
    std::vector<uint32_t> tris;
    for (int i = 0; i + 1 < cols; ++i)
        for (int j = 0; j + 1 < rows; ++j) {
            // Vertices are stored column by column, so a + 1 is the next one up and b is level
            // with a, one column on. Both triangles share the diagonal from a to b + 1 and wind
            // the same way.
            const uint32_t a = uint32_t(i * rows + j), b = uint32_t((i + 1) * rows + j);
            tris.insert(tris.end(), {a, a + 1, b + 1, b, a, b + 1});
        }
    // Deformation starts from this rest copy, not from the last result, so errors do not build up.
    mInitialVertexPositions = mVertexPositions;
    mSpriteMesh = engine::Mesh::Create();
    mSpriteMesh->Name = "JellySprite Mesh";
    mSpriteMesh->MarkDynamic();
    mSpriteMesh->vertices = mVertexPositions;
    mSpriteMesh->uv = uvs;
    mSpriteMesh->triangles = tris;
    mSpriteMesh->colors.assign(mVertexPositions.size(), engine::Color::White());
    mSpriteMesh->RecalculateNormals();
    mSpriteMesh->MarkChanged();
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = GetGameObject().AddComponent<engine::MeshFilter>();
    filter->SetMesh(mSpriteMesh);
}

// The position is local to the sprite and becomes a world position here, while the new object
// hangs under mReferencePointParent, which must already exist. Use the returned reference before
// adding another point, since a growing vector invalidates it.
JellySprite::ReferencePoint& JellySprite::AddReferencePoint(const Vec3& position, float radius,
                                                            bool lockRotation, const char* name) {
    auto* go = engine::GameObject::Create(name, &mReferencePointParent->GetTransform());
    go->GetTransform().SetPosition(GetTransform().TransformPoint(position));
    go->GetTransform().SetLocalScale(Vec3(1));
    go->SetLayer(GetGameObject().Layer());
    go->SetTag(GetGameObject().Tag());
    ReferencePoint p;
    p.mTrans = go;
    p.mCircleCollider2D = go->AddComponent<engine::CircleCollider2D>();
    p.mCircleCollider2D->Radius = radius;
    p.mRigidBody2D = go->AddComponent<engine::Rigidbody2D>();
    p.mRigidBody2D->SetFixedAngle(lockRotation);
    mReferencePoints.push_back(p);
    return mReferencePoints.back();
}

// Ties p1 to the place it now has relative to p2: the spring has zero length and its far anchor is
// p1's current offset. A point at (0.25, 0) from the main point gets the anchor (0.25, 0). Both
// points must still be at rest and share a parent, or the local positions could not be compared.
void JellySprite::JointPoint(ReferencePoint& p1, ReferencePoint& p2) {
    auto* j = p1.mTrans->AddComponent<engine::SpringJoint2D>();
    j->ConnectedBody = p2.mRigidBody2D;
    const Vec3 d =
        p1.mTrans->GetTransform().LocalPosition() - p2.mTrans->GetTransform().LocalPosition();
    j->ConnectedAnchor = Vec2(d);
    j->AutoConfigureDistance = false;
    j->Distance = 0;
    j->Frequency = mFrequency;
    j->DampingRatio = mDampingRatio;
}

void JellySprite::CreateRigidBodiesCircle() {
    mReferencePoints.clear();
    const float w = mMeshBounds.x;
    const float s = GetTransform().LocalScale().x;
    const float r = w * mCircleRadius * s;
    // This one must come first: the ring joints, the interconnection and Scale rely on it having
    // index 0.
    AddReferencePoint(Vec3(0), r, mLockRotation, "Main Point");
    mMainPoint = 0;
    const int n = std::max(mReferencePointNum, kMinReferencePoints);
    if (n != mReferencePointNum)
        engine::Log::WarningF("JellySprite: {} ring points make no ring; using {}",
                              mReferencePointNum, n);
    for (int i = 0; i < n; ++i) {
        const float angle = 2 * float(M_PI) / float(n) * float(i);
        const float x = w / 2 * std::cos(angle) * mSoftBodyScale.x;
        const float y = w / 2 * std::sin(angle) * mSoftBodyScale.y;
        const float len = std::sqrt(x * x + y * y) * s;
        // Pulls the point in by the circle's radius so that the circle's outer edge touches the
        // outline. With width 1, scale 1 and radius factor 0.25, r is 0.25 and len 0.5, so k is
        // 0.5 and the point lands 0.25 from the centre.
        const float k = len > 0 ? 1 - r / len : 0;
        AddReferencePoint(Vec3(x * k, y * k, 0), r, true, "Reference Point");
        JointPoint(mReferencePoints.back(), mReferencePoints[0]);
    }
    if (mIsInterconnect) {
        // Ring points have indices 1 to n: each from 2 on joins its predecessor, and the last
        // joins point 1 to close the loop.
        for (int i = 2; i <= n; ++i)
            JointPoint(mReferencePoints[size_t(i)], mReferencePoints[size_t(i - 1)]);
        JointPoint(mReferencePoints[size_t(n)], mReferencePoints[1]);
    }
}

// The mass goes to each body, not to the whole: eight ring points and the main one at mass 1 weigh
// 9 together. The ring keeps the fixed angle it was created with, whatever mLockRotation says.
void JellySprite::InitMass() {
    for (auto& p : mReferencePoints) {
        if (p.mIsDummy || !p.mRigidBody2D) continue;
        p.mRigidBody2D->SetMass(mMass);
        p.mRigidBody2D->SetGravityScale(mGravityScale);
        p.mRigidBody2D->SetAngularDrag(mAngularDrag);
        p.mRigidBody2D->SetDrag(mDrag);
    }
    if (mMainPoint >= 0) {
        auto& main = mReferencePoints[size_t(mMainPoint)];
        main.mRigidBody2D->SetFixedAngle(mLockRotation);
        main.mRigidBody2D->SetIsKinematic(mMainBodyKinematic);
    }
}

// Records where each ring point rests in the main point's space, from which UpdateMesh measures
// drift. The vertices are shifted to have the main point as origin, because Update puts the
// sprite's origin there.
void JellySprite::CalculateInitialOffsets() {
    auto& mainTr = mReferencePoints[size_t(mMainPoint)].mTrans->GetTransform();
    for (size_t i = 0; i < mReferencePoints.size(); ++i) {
        auto& p = mReferencePoints[i];
        if (int(i) == mMainPoint || p.mIsDummy) continue;
        p.mInitialOffset = mainTr.InverseTransformPoint(p.mTrans->GetTransform().Position());
    }
    const Vec3 mainLocal = GetTransform().InverseTransformPoint(mainTr.Position());
    for (size_t v = 0; v < mVertexPositions.size(); ++v) {
        mVertexPositions[v] -= mainLocal;
        mInitialVertexPositions[v] -= mainLocal;
    }
}

// Gives each vertex a row of n weights, at v * n + j, that add up to 1. With factor 2, points at
// distances 0.1 and 0.2 get 100 and 25, so between them they share 0.8 to 0.2.
void JellySprite::CalculateViscosityMap() {
    const Vec3 scale = GetTransform().LocalScale();
    const size_t n = mReferencePoints.size();
    mVertexViscosityMap.assign(mVertexPositions.size() * n, 0);
    std::vector<double> inv(n);
    for (size_t v = 0; v < mVertexPositions.size(); ++v) {
        const Vec2 at(mInitialVertexPositions[v]);
        double sum = 0;
        for (size_t j = 0; j < n; ++j) {
            const auto& p = mReferencePoints[j];
            inv[j] = 0;
            if (p.mIsDummy) continue;
            // The offsets lack the sprite's own scale while the vertices are in its local space;
            // dividing makes the distance comparable.
            const Vec2 rest(p.mInitialOffset.x / scale.x, p.mInitialOffset.y / scale.y);
            const double d = std::pow(double(glm::distance(at, rest)), double(mViscosityFactor));
            // A vertex exactly on a point would give infinity here and NaN after dividing by the
            // sum. A huge finite value hands that point practically all the weight, and double has
            // room to add several.
            inv[j] = d == 0 ? double(FLT_MAX) : 1 / d;
            sum += inv[j];
        }
        for (size_t j = 0; j < n; ++j) mVertexViscosityMap[v * n + j] = float(inv[j] / sum);
    }
}

void JellySprite::Update() {
    if (!mInitialized || mMainPoint < 0) return;
    auto& main = mReferencePoints[size_t(mMainPoint)];
    if (!main.mTrans) return;
    GetTransform().SetPosition(main.mTrans->GetTransform().Position());
    GetTransform().SetRotation(main.mTrans->GetTransform().Rotation());
    UpdateMesh();
}

void JellySprite::UpdateMesh() {
    if (!mInitialized || mMainPoint < 0 || !mReferencePoints[size_t(mMainPoint)].mTrans) return;
    const auto& mainTr = mReferencePoints[size_t(mMainPoint)].mTrans->GetTransform();
    bool changed = false;
    for (size_t i = 0; i < mReferencePoints.size(); ++i) {
        const auto& p = mReferencePoints[i];
        Vec3 drift(0);
        if (!p.mIsDummy && int(i) != mMainPoint && p.mTrans)
            drift = mainTr.InverseTransformPoint(p.mTrans->GetTransform().Position()) -
                    p.mInitialOffset;
        const Vec3 d = drift - mReferencePointPerFrameOffsets[i];
        // Drift is compared with the offset last stored, not with the previous frame, so slow
        // creep adds up until it passes 1e-5 units. After one point passes, the later ones are
        // stored untested; earlier ones stay off by less than that.
        if (!changed && glm::dot(d, d) < 1e-10f) continue;
        changed = true;
        mReferencePointPerFrameOffsets[i] = drift;
    }
    if (!changed) return;
    const size_t n = mReferencePoints.size();
    for (size_t v = 0; v < mVertexPositions.size(); ++v) {
        Vec3 sum(0);
        // The main point's share is left out of the mix though it counts towards the sum of 1, so
        // vertices near the centre move less.
        for (size_t j = 0; j < n; ++j)
            if (int(j) != mMainPoint && !mReferencePoints[j].mIsDummy)
                sum += mVertexViscosityMap[v * n + j] * mReferencePointPerFrameOffsets[j];
        mVertexPositions[v] = mInitialVertexPositions[v] + sum;
    }
    mSpriteMesh->vertices = mVertexPositions;
    mSpriteMesh->RecalculateNormals();
    mSpriteMesh->MarkChanged();
    ++mMeshUploads;
}

// Each body gets the full force, so the total push grows with the number of points.
void JellySprite::AddForce(const Vec2& force) {
    for (auto& p : mReferencePoints)
        if (!p.mIsDummy && p.mRigidBody2D) p.mRigidBody2D->AddForce(force);
}

void JellySprite::AddForceAtPosition(const Vec2& force, const Vec2& position) {
    for (auto& p : mReferencePoints)
        if (!p.mIsDummy && p.mRigidBody2D) p.mRigidBody2D->AddForceAtPosition(force, position);
}

void JellySprite::SetKinematic(bool isKinematic, bool mainPointOnly) {
    for (size_t i = 0; i < mReferencePoints.size(); ++i) {
        auto& p = mReferencePoints[i];
        if (p.mIsDummy || !p.mRigidBody2D) continue;
        if (mainPointOnly && int(i) != mMainPoint) continue;
        p.mRigidBody2D->SetIsKinematic(isKinematic);
    }
}

// Changes live bodies only: mGravityScale keeps its value, and before Initialize there are no
// bodies to change.
void JellySprite::SetGravityScale(float scale) {
    for (auto& p : mReferencePoints)
        if (!p.mIsDummy && p.mRigidBody2D) p.mRigidBody2D->SetGravityScale(scale);
}

// Resizes around the main point. With ratio 2 a point 0.25 away moves to 0.5, while an anchor of
// 0.25 grows by 2 * 0.9 to 0.45 at the default factor. The factor applies on each call, so scaling
// up and back down does not restore the anchors.
void JellySprite::Scale(float scaleRatio) {
    // Positions are read before the parent is rescaled, since that already moves its children.
    std::vector<Vec3> at;
    for (auto& p : mReferencePoints)
        at.push_back(p.mTrans ? p.mTrans->GetTransform().Position() : Vec3(0));
    GetTransform().SetLocalScale(GetTransform().LocalScale() * scaleRatio);
    if (mReferencePointParent)
        mReferencePointParent->GetTransform().SetLocalScale(
            mReferencePointParent->GetTransform().LocalScale() * scaleRatio);
    if (at.empty()) return;
    const Vec3 p0 = at[0];
    for (size_t i = 0; i < mReferencePoints.size(); ++i) {
        auto& p = mReferencePoints[i];
        if (!p.mTrans) continue;
        p.mTrans->GetTransform().SetPosition(p0 + (at[i] - p0) * scaleRatio);
        for (auto* j : p.mTrans->GetComponents<engine::SpringJoint2D>()) {
            j->Anchor *= scaleRatio * mScaleAdjustFactor;
            j->ConnectedAnchor *= scaleRatio * mScaleAdjustFactor;
        }
    }
}

int JellySprite::GetMainPointIndex() const {
    return mMainPoint;
}

// A number of 2 gives 1.53; 12 and above give 3.18.
float JellySprite::BubbleSize(int num) {
    return float(std::min(num, 12)) * 0.165f + 1.2f;
}

P002Bubble* JellySprite::GenerateJellyBubble(int num, engine::Transform* parent, int index,
                                             const Vec3& pos, bool isEnable) {
    auto* go = engine::Instantiate("Entities/Items/Prefab/Bubble" + std::to_string(index), parent);
    if (!go) return nullptr;
    const int layer = engine::Layers::NameToLayer("Bubble");
    // Layer, position, scale and bounds are all set before Initialize, which copies the layer to
    // the reference points and builds the body from the rest. An unknown layer name keeps the
    // prefab's layer.
    if (layer >= 0) go->SetLayer(layer);
    go->GetTransform().SetLocalPosition(pos);
    go->GetTransform().SetLocalScale(Vec3(1));
    num = std::min(num, 12);
    const float size = BubbleSize(num);
    if (auto* jelly = go->GetComponent<JellySprite>()) {
        jelly->mMeshBounds = Vec2(size);
        jelly->Initialize();
    }
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->Size = Vec3(size, size, 0) * 0.9f;
    box->SetEnabled(isEnable);
    auto* bubble = go->GetComponent<P002Bubble>();
    if (!bubble) return nullptr;
    bubble->mBubbleNum = num;
    if (bubble->mTipObject) bubble->mTipObject->GetTransform().SetLocalScale(Vec3(size, size, 0));
    if (bubble->mConnectHint) {
        const float hint = float(num) * 0.166f + 1.3f;
        bubble->mConnectHint->GetTransform().SetLocalScale(Vec3(hint, hint, 0));
    }
    return bubble;
}

}  // namespace effects

ENGINE_REGISTER(effects::JellySprite)
