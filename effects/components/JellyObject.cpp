/*
 * Builds a ring of spring-linked rigidbodies around a mesh and bends the mesh by how far those
 * bodies drift from their rest places. Start clones the mesh, makes or adopts the rig under
 * ReferencePointRoot, adds bodies and springs, then stores one weight per vertex and point. From
 * then on physics moves the rig, and Deform, run by Update, reads it back: it turns the drift into
 * offsets, moves the object onto the main body and rewrites the vertices. The weights are laid out
 * in the order of mReferencePoints, so the two must be rebuilt together.
 */
#include "effects/components/JellyObject.h"

#include <cfloat>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

namespace effects {

using engine::Vec3;

void JellyObject::Describe(engine::TypeBuilder<JellyObject>& t) {
    t.Setting("SubGameObjectName", &JellyObject::SubGameObjectName)
        .Setting("ViscosityFactor", &JellyObject::ViscosityFactor)
        .Setting("ReferencePointRadius", &JellyObject::ReferencePointRadius)
        .Setting("IsInterconnect", &JellyObject::IsInterconnect)
        .Setting("ReferencePointRoot", &JellyObject::ReferencePointRoot)
        .Setting("IsKinematic", &JellyObject::IsKinematic)
        .Setting("Mass", &JellyObject::Mass)
        .Setting("Drag", &JellyObject::Drag)
        .Setting("JDamper", &JellyObject::JDamper)
        .Setting("JSpring", &JellyObject::JSpring)
        .Method("Jump", &JellyObject::Jump)
        .Method("RefreshReferencePoints", &JellyObject::RefreshReferencePoints)
        .Method("RefreshPhysicsParam", &JellyObject::RefreshPhysicsParam);
}

Vec3 JellyObject::O2W(const Vec3& localPos) const {
    return GetTransform().TransformPoint(localPos);
}

Vec3 JellyObject::W2O(const Vec3& worldPos) const {
    return GetTransform().InverseTransformPoint(worldPos);
}

// With factor 1 and rest points at distances 1 and 3, the inverses 1 and 1/3 sum to 4/3 and give
// weights 0.75 and 0.25. Factor 2 sharpens this to 0.9 and 0.1, so a higher factor ties a vertex
// more closely to its nearest point.
std::vector<float> JellyObject::Weights(const Vec3& p, const std::vector<Vec3>& rests,
                                        float factor) {
    // Doubles: a point on a rest position has the largest float as its inverse, and two such
    // would overflow a float sum and leave the vertex with no weight at all.
    std::vector<double> inv(rests.size());
    double sum = 0;
    for (size_t j = 0; j < rests.size(); ++j) {
        const double d = std::pow(double(glm::length(p - rests[j])), double(factor));
        // A zero distance gets a huge finite inverse instead of a division by zero. Two rest
        // points at the same spot as p then share the weight, about 0.5 each.
        inv[j] = d == 0 ? double(FLT_MAX) : 1 / d;
        sum += inv[j];
    }
    std::vector<float> w(rests.size());
    for (size_t j = 0; j < rests.size(); ++j) w[j] = float(inv[j] / sum);
    return w;
}

// The order of the calls matters: the bodies need a root, the springs and collision pairs need the
// bodies, and the weights need the final list of points. An early return leaves mReady false,
// which keeps Deform idle.
void JellyObject::Start() {
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) {
        engine::Log::Error("[QvJellyObject]: 没有 MeshFilter!");
        return;
    }
    if (!filter->Mesh()) {
        engine::Log::Error("[QvJellyObject]: 没有 Mesh!");
        return;
    }
    // Its own copy: the shared mesh may be a primitive other objects draw.
    mMesh = filter->Mesh()->Clone();
    filter->SetMesh(mMesh);
    mMesh->MarkDynamic();
    mVertices = mMesh->vertices;
    // This copy stays untouched as the rest shape, while mVertices is overwritten on each
    // deformation.
    mInitialVertices = mMesh->vertices;

    mSubObjects.clear();
    mSubInitialPositions.clear();
    for (const auto& child : GetGameObject().Children())
        if (child->Name() == SubGameObjectName) {
            // Only direct children are searched, and several may share the name. Both lists grow
            // together, so index s means the same child in each.
            mSubObjects.emplace_back(child.get());
            mSubInitialPositions.push_back(child->GetTransform().LocalPosition());
        }

    if (!ReferencePointRoot) CreateReferencePoints();
    CreatePhysicsObject();
    CreateSprings();
    IgnoreRigCollisions();
    CalcViscosityMap();
    mReady = true;
}

// Lays eight points on an ellipse in the XY plane with radii of twice the mesh's half size. With
// half sizes of 0.5, point 1 lies at 45 degrees, at about (0.71, 0.71, 0).
void JellyObject::CreateReferencePoints() {
    RefreshReferencePoints();
    auto& root = *ReferencePointRoot;
    auto* main = engine::GameObject::Create("MainPoint", &root.GetTransform());
    main->SetLayer(root.Layer());
    const Vec3 half = mMesh->Bounds().extents;
    for (int i = 0; i < 8; ++i) {
        auto* p = engine::GameObject::Create("Point", &root.GetTransform());
        p->SetLayer(root.Layer());
        const float a = float(i) * float(M_PI) / 4;
        p->GetTransform().SetLocalPosition(
            Vec3(std::cos(a) * 2 * half.x, std::sin(a) * 2 * half.y, 0));
    }
}

// Aligns the root with the object and lists its points again, but without bodies. A later call
// therefore drops the Targets that CreatePhysicsObject had filled in, and offsets stay zero until
// bodies are assigned again.
void JellyObject::RefreshReferencePoints() {
    auto& me = GetGameObject();
    if (!ReferencePointRoot) {
        auto* parent = me.GetTransform().Parent();
        // The root becomes a sibling of the object, not its child. As a child it would be carried
        // along whenever Deform moves the object, and the points with it.
        auto* root = engine::GameObject::Create(me.Name() + "_ReferencePoints", parent);
        root->SetLayer(me.Layer());
        ReferencePointRoot = root;
    }
    auto& rt = ReferencePointRoot->GetTransform();
    rt.SetPosition(GetTransform().Position());
    rt.SetLocalRotation(GetTransform().LocalRotation());
    rt.SetLocalScale(GetTransform().LocalScale());
    mReferencePoints.clear();
    for (const auto& child : ReferencePointRoot->Children())
        if (child->Name() == "Point")
            mReferencePoints.push_back({nullptr, child->GetTransform().LocalPosition(), Vec3(0)});
}

engine::Rigidbody* JellyObject::MakeBody(engine::GameObject& go) {
    auto* body = go.GetComponent<engine::Rigidbody>();
    if (!body) body = go.AddComponent<engine::Rigidbody>();
    body->SetMass(Mass);
    body->SetDrag(Drag);
    // The old collider has to be gone at once, because IgnoreRigCollisions later takes whichever
    // collider it finds on the body.
    if (auto* old = go.GetComponent<engine::Collider>()) engine::Object::DestroyImmediate(old);
    go.AddComponent<engine::SphereCollider>()->Radius = ReferencePointRadius;
    return body;
}

void JellyObject::CreatePhysicsObject() {
    mReferencePoints.clear();
    mMainRigidbody = nullptr;
    for (const auto& child : ReferencePointRoot->Children()) {
        // CreateSprings adds new joints without looking for existing ones, so joints already on an
        // adopted rig would pull in addition to them.
        for (auto* joint : child->GetComponents<engine::SpringJoint>())
            engine::Object::DestroyImmediate(joint);
        if (child->Name() == "MainPoint") {
            if (mMainRigidbody) engine::Log::Error("[QvJellyObject]: 只能有一个 MainPoint !");
            auto* body = MakeBody(*child);
            body->SetIsKinematic(IsKinematic);
            mMainRigidbody = body;
        } else if (child->Name() == "Point") {
            auto* body = MakeBody(*child);
            // Only a point's position counts. Free to turn, a light point spun up by springs
            // anchored far from its centre takes the whole rig apart within a second.
            body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
            mReferencePoints.push_back({body, child->GetTransform().LocalPosition(), Vec3(0)});
        } else {
            engine::Log::Error("[QvJellyObject]: 参考点命名错误，只能是 MainPoint 或 Point!");
        }
    }
}

// Joints sit on the outer points and connect to the main body. With interconnection on, eight
// points give 8 joints to the main body and 28 between pairs, 36 in total.
void JellyObject::CreateSprings() {
    const auto join = [&](engine::Rigidbody& from, engine::Rigidbody* to) {
        auto* j = from.GetGameObject().AddComponent<engine::SpringJoint>();
        j->ConnectedBody = to;
        j->Spring = JSpring;
        j->Damper = JDamper;
        j->MinDistance = 0;
        j->MaxDistance = 0;
    };
    for (size_t j = 0; j < mReferencePoints.size(); ++j) {
        if (mMainRigidbody) join(*mReferencePoints[j].Target, mMainRigidbody);
        if (!IsInterconnect) continue;
        // Starting at j + 1 joins each pair once and never a point to itself.
        for (size_t k = j + 1; k < mReferencePoints.size(); ++k)
            join(*mReferencePoints[j].Target, mReferencePoints[k].Target);
    }
}

// The spheres may overlap at rest or when the springs contract, and contacts between them would
// then work against the springs.
void JellyObject::IgnoreRigCollisions() {
    const auto collider = [](engine::Rigidbody* b) {
        return b ? b->GetComponent<engine::Collider>() : nullptr;
    };
    auto* main = collider(mMainRigidbody);
    for (size_t j = 0; j < mReferencePoints.size(); ++j) {
        auto* cj = collider(mReferencePoints[j].Target);
        if (!cj) continue;
        if (main) engine::Physics::IgnoreCollision(*cj, *main);
        for (size_t k = j + 1; k < mReferencePoints.size(); ++k)
            if (auto* ck = collider(mReferencePoints[k].Target))
                engine::Physics::IgnoreCollision(*cj, *ck);
    }
}

// Weights are stored flat, one row of n per vertex: with 8 points, the row of vertex 3 starts at
// index 24. Rest positions are local to the root and vertices local to the mesh, which are
// comparable because the root copies the object's pose and scale.
void JellyObject::CalcViscosityMap() {
    std::vector<Vec3> rests;
    for (const auto& p : mReferencePoints) rests.push_back(p.InitialPos);
    const size_t n = rests.size();
    mVertexViscosityMap.assign(mInitialVertices.size() * n, 0);
    for (size_t v = 0; v < mInitialVertices.size(); ++v) {
        const auto w = Weights(mInitialVertices[v], rests, ViscosityFactor);
        std::copy(w.begin(), w.end(), mVertexViscosityMap.begin() + long(v * n));
    }
    mSubViscosityMap.assign(mSubInitialPositions.size() * n, 0);
    for (size_t s = 0; s < mSubInitialPositions.size(); ++s) {
        const auto w = Weights(mSubInitialPositions[s], rests, ViscosityFactor);
        std::copy(w.begin(), w.end(), mSubViscosityMap.begin() + long(s * n));
    }
}

// Applies changed settings to the living bodies and joints. ReferencePointRadius, IsInterconnect
// and ViscosityFactor are not covered, since they are only read while the rig and the weights are
// built.
void JellyObject::RefreshPhysicsParam() {
    if (mMainRigidbody) {
        mMainRigidbody->SetIsKinematic(IsKinematic);
        mMainRigidbody->SetDrag(Drag);
        mMainRigidbody->SetMass(Mass);
        for (auto* j : mMainRigidbody->GetGameObject().GetComponents<engine::SpringJoint>()) {
            j->Damper = JDamper;
            j->Spring = JSpring;
        }
    }
    for (auto& p : mReferencePoints) {
        if (!p.Target) continue;
        p.Target->SetDrag(Drag);
        p.Target->SetMass(Mass);
        for (auto* j : p.Target->GetGameObject().GetComponents<engine::SpringJoint>()) {
            j->Damper = JDamper;
            j->Spring = JSpring;
        }
    }
}

// The main body and each point get the full force, so eight points make nine pushes in all.
// Pushing the main body alone would leave the points behind and stretch the springs.
void JellyObject::Jump(float force) {
    if (!mMainRigidbody) return;
    mMainRigidbody->AddForce(Vec3(0, force, 0));
    for (auto& p : mReferencePoints)
        if (p.Target) p.Target->AddForce(Vec3(0, force, 0));
}

Vec3 JellyObject::WeightedOffset(const float* weights) const {
    Vec3 sum(0);
    for (size_t j = 0; j < mReferencePoints.size(); ++j)
        sum += weights[j] * mReferencePoints[j].OffsetPerFrame;
    return sum;
}

void JellyObject::Deform() {
    if (!mReady || !mMainRigidbody) return;
    const auto& mainTr = mMainRigidbody->GetTransform();
    // Measuring in the main body's space removes the motion and turning of the whole rig, leaving
    // only the wobble. InitialPos is local to the root, so the comparison relies on MainPoint
    // resting at the root's origin, unturned and unscaled.
    for (auto& p : mReferencePoints)
        // Points refreshed without bodies stay where they rest.
        p.OffsetPerFrame =
            p.Target
                ? mainTr.InverseTransformPoint(p.Target->GetTransform().Position()) - p.InitialPos
                : Vec3(0);
    GetTransform().SetPosition(mainTr.Position());
    GetTransform().SetRotation(mainTr.Rotation());

    const size_t n = mReferencePoints.size();
    // If the number of points changed since the weights were computed, the rows no longer fit, and
    // the mesh keeps its last shape instead of reading wrong weights.
    if (n * mInitialVertices.size() == mVertexViscosityMap.size()) {
        // Offsets are added to the rest shape, so they do not build up over frames. A point that
        // drifted 0.5 along x moves a vertex with weight 0.25 for it by 0.125.
        for (size_t v = 0; v < mVertices.size(); ++v)
            mVertices[v] = mInitialVertices[v] + WeightedOffset(&mVertexViscosityMap[v * n]);
        mMesh->vertices = mVertices;
        mMesh->RecalculateNormals();
        mMesh->MarkChanged();
    }
    // Sub-objects have their own weight table and size check, and a child whose reference has
    // become null is skipped.
    if (n * mSubObjects.size() == mSubViscosityMap.size())
        for (size_t s = 0; s < mSubObjects.size(); ++s)
            if (mSubObjects[s])
                mSubObjects[s]->GetTransform().SetLocalPosition(
                    mSubInitialPositions[s] + WeightedOffset(&mSubViscosityMap[s * n]));
}

void JellyObject::Update() {
    Deform();
}

}  // namespace effects

ENGINE_REGISTER(effects::JellyObject)
