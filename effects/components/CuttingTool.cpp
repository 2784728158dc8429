/*
 * Cuts an object's mesh along a plane and puts two new objects in its place. Start measures the
 * mesh and InitForce gives the piece its opening push; Cut then moves the plane into local space,
 * splits the mesh, calls CreateNewObject for each half and destroys the original. A half learns
 * its push direction from mCutForceDir, which has to be set before InitForce runs on it. Cutting
 * is refused until InitForce has unlocked the object.
 */
#include "effects/components/CuttingTool.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Instantiate.h"

namespace effects {

using engine::Vec3;

namespace {

// The volume of the bounding box, not of the solid itself: a mesh spanning 2 x 1 x 3 gives 6
// whatever its shape. Masses shared out by it are therefore approximate.
float BoundsVolume(const engine::Mesh& mesh) {
    const Vec3 s = mesh.Bounds().Size();
    return s.x * s.y * s.z;
}

// A half with nothing in it, or one as flat as a sheet, is no piece to keep: a cut that
// would make one is refused instead.
bool IsUsableHalf(const engine::Mesh& half, float wholeVolume) {
    // The limit is relative to the whole, so it works at any mesh scale: a whole of 8 needs halves
    // above 0.000008.
    return !half.triangles.empty() && BoundsVolume(half) > wholeVolume * 1e-6f;
}

}  // namespace

void CuttingTool::Describe(engine::TypeBuilder<CuttingTool>& t) {
    t.Setting("CutForce", &CuttingTool::CutForce)
        .Setting("IsAutoDiscard", &CuttingTool::IsAutoDiscard)
        .Setting("DiscardMinMass", &CuttingTool::DiscardMinMass)
        .Setting("DiscardForceDir", &CuttingTool::DiscardForceDir)
        .Setting("DiscardForceScale", &CuttingTool::DiscardForceScale)
        .Setting("DiscardDelay", &CuttingTool::DiscardDelay)
        .Setting("IsCollision", &CuttingTool::IsCollision)
        .Setting("SectionUvOffset", &CuttingTool::SectionUvOffset)
        .Setting("SectionUvSize", &CuttingTool::SectionUvSize)
        .Setting("IsQuad", &CuttingTool::IsQuad)
        .Setting("IsCenter", &CuttingTool::IsCenter)
        .Setting("IsDebug", &CuttingTool::IsDebug)
        .Method("DoDestroy", &CuttingTool::DoDestroy);
}

void CuttingTool::Start() {
    mMeshCutter = std::make_unique<MeshCutter>();
    mMeshFilter = GetComponent<engine::MeshFilter>();
    if (!mMeshFilter || !mMeshFilter->Mesh() || !GetComponent<engine::MeshCollider>()) {
        engine::Log::Error("Need MeshFilter and MeshCollider!");
    } else {
        mVolume = BoundsVolume(*mMeshFilter->Mesh());
    }
    InitForce();
}

void CuttingTool::InitForce() {
    auto* body = GetComponent<engine::Rigidbody>();
    if (!body) {
        mIsLocked = false;
        return;
    }
    const float m = body->Mass();
    // A light piece returns before the unlocking below, so a newly started one stays locked and
    // cannot be cut again while it waits to be destroyed.
    if (IsAutoDiscard && m <= DiscardMinMass) {
        const Vec3 w = GetTransform().TransformVector(mCutForceDir);
        // The factor m cancels the mass in the Force mode, so light scraps of any mass get the
        // same acceleration.
        body->AddForce(m * DiscardForceScale * (w + DiscardForceDir), engine::ForceMode::Force);
        body->SetConstraints(engine::RigidbodyConstraints::None);
        if (!IsCollision)
            if (auto* c = GetComponent<engine::Collider>()) c->IsTrigger = true;
        Invoke(&CuttingTool::DoDestroy, DiscardDelay);
        return;
    }
    mIsLocked = false;
    // mCutForceDir is in local space, hence the relative force. It is zero on an object that did
    // not come from a cut, which gets no push.
    body->AddRelativeForce(CutForce * m * mCutForceDir, engine::ForceMode::Force);
}

void CuttingTool::Cut(const CutPlane& p, engine::GameObject*& retGo1, engine::GameObject*& retGo2) {
    retGo1 = retGo2 = nullptr;
    if (mIsLocked || !mMeshFilter || !mMeshFilter->Mesh() || !mMeshCutter) return;
    // A flat object has no volume to share out between its halves.
    if (!(mVolume > 0)) return;
    auto& tr = GetTransform();
    // Reads the plane as dot(Normal, x) + Distance = 0 with a unit Normal, so -Normal * Distance
    // lies on it: normal (0, 1, 0) with distance -2 gives the point (0, 2, 0).
    const Vec3 localPoint = tr.InverseTransformPoint(-p.Normal * p.Distance);
    // A plane's normal scales the opposite way to its points, so going into local space multiplies
    // by the scale. With scale (2, 1, 1), a world normal along (1, 1, 0) becomes one along (2, 1,
    // 0).
    Vec3 n = tr.InverseTransformDirection(p.Normal) * tr.LocalScale();
    const float len = glm::length(n);
    n = len <= 0.00001f ? Vec3(0) : n / len;
    if (n == Vec3(0)) return;
    std::shared_ptr<engine::Mesh> mesh1, mesh2;
    mMeshCutter->CutMesh(*mMeshFilter->Mesh(), CutPlane::Through(n, localPoint), mesh1, mesh2,
                         SectionUvOffset, SectionUvSize, IsQuad, IsCenter);
    // Nothing on the object has changed up to here, so a refused cut leaves it whole.
    if (!IsUsableHalf(*mesh1, mVolume) || !IsUsableHalf(*mesh2, mVolume)) return;
    // The cutter gives positions and texture coordinates; lit shaders need normals too.
    mesh1->RecalculateNormals();
    mesh2->RecalculateNormals();
    // The halves are created in the same place while this object still exists, so its collision
    // mesh goes first.
    if (auto* collider = GetComponent<engine::MeshCollider>()) collider->ClearMesh();
    retGo1 = CreateNewObject(mesh1, -n);
    retGo2 = CreateNewObject(mesh2, n);
    // This destroys the component that is running, so it has to stay the last step and no member
    // may be used after it.
    engine::Object::DestroyImmediate(&GetGameObject());
}

engine::GameObject* CuttingTool::CreateNewObject(const std::shared_ptr<engine::Mesh>& mesh,
                                                 const Vec3& force) {
    auto& me = GetGameObject();
    auto* parent = me.GetTransform().Parent();
    engine::GameObject* go = engine::Instantiate(me, parent);
    if (!go) return nullptr;
    go->SetLayer(me.Layer());
    go->GetTransform().SetLocalPosition(me.GetTransform().LocalPosition());
    go->GetTransform().SetLocalRotation(me.GetTransform().LocalRotation());
    go->GetTransform().SetLocalScale(me.GetTransform().LocalScale());
    if (auto* filter = go->GetComponent<engine::MeshFilter>()) filter->SetMesh(mesh);
    if (auto* collider = go->GetComponent<engine::MeshCollider>())
        collider->SetMesh(mesh->vertices, mesh->triangles, mesh->uv);
    auto* tool = go->GetComponent<CuttingTool>();
    if (tool) {
        // A clone is rebuilt from scene data; settings changed since then come along here.
        tool->CutForce = CutForce;
        tool->IsAutoDiscard = IsAutoDiscard;
        tool->DiscardMinMass = DiscardMinMass;
        tool->DiscardForceDir = DiscardForceDir;
        tool->DiscardForceScale = DiscardForceScale;
        tool->DiscardDelay = DiscardDelay;
        tool->IsCollision = IsCollision;
        tool->SectionUvOffset = SectionUvOffset;
        tool->SectionUvSize = SectionUvSize;
        tool->IsQuad = IsQuad;
        tool->IsCenter = IsCenter;
        tool->IsDebug = IsDebug;
    }
    auto* body = GetComponent<engine::Rigidbody>();
    auto* cloneBody = go->GetComponent<engine::Rigidbody>();
    // Objects made in code are cloned with default settings: the ones a half needs come along.
    if (auto* r = GetComponent<engine::Renderer>())
        if (auto* cr = go->GetComponent<engine::Renderer>())
            cr->SetSharedMaterials(r->SharedMaterials());
    if (auto* c = GetComponent<engine::MeshCollider>())
        if (auto* cc = go->GetComponent<engine::MeshCollider>()) {
            cc->SetConvex(c->Convex());
            cc->IsTrigger = c->IsTrigger;
            cc->Material = c->Material;
        }
    if (body && cloneBody) {
        cloneBody->SetUseGravity(body->UseGravity());
        cloneBody->SetDrag(body->Drag());
        cloneBody->SetAngularDrag(body->AngularDrag());
        cloneBody->SetIsKinematic(body->IsKinematic());
        cloneBody->SetConstraints(body->Constraints());
        // Shares the mass by box volume: a whole of volume 8 and mass 4 gives a half of volume 2
        // the mass 1.
        cloneBody->SetMass(BoundsVolume(*mesh) * body->Mass() / mVolume);
        if (tool) tool->mCutForceDir = force;
    }
    return go;
}

void CuttingTool::DoDestroy() {
    engine::Object::Destroy(&GetGameObject());
}

}  // namespace effects

ENGINE_REGISTER(effects::CuttingTool)
