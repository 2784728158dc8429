/*
 * Keeps local position, rotation and scale, and derives world poses from them through the parent
 * chain. Setters store a local value and call MarkDirty, which flags the node and its descendants,
 * counts the change and tells observers; LocalToWorldMatrix rebuilds the cached matrix at the next
 * read. World setters convert into the parent's space and then use the local setters. Hierarchy
 * calls move the owning pointers between a parent's child list and a scene's root list, and count
 * such moves separately so that caches can tell them apart from pose changes.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"

namespace engine {

ENGINE_REGISTER(Transform)

namespace {
uint64_t gChangeCount = 0;  // main thread only, like every transform
uint64_t gHierarchyChangeCount = 0;
}  // namespace

uint64_t Transform::ChangeCount() {
    return gChangeCount;
}
uint64_t Transform::HierarchyChangeCount() {
    return gHierarchyChangeCount;
}

Transform::~Transform() {
    // Unhooks the observers without notifying them, so that none keeps a pointer to a destroyed
    // transform.
    for (TransformObserver* o = mObservers; o;) {
        TransformObserver* next = o->mNextObserver;
        o->mObserved = nullptr;
        o->mNextObserver = nullptr;
        o = next;
    }
}

// Observers form a linked list threaded through the observers themselves, so adding allocates
// nothing and the newest is told first. An observer must be removed before it is destroyed,
// because its own destructor does not unlink it.
void Transform::AddObserver(TransformObserver& o) {
    if (o.mObserved == this) return;
    RemoveObserver(o);
    o.mObserved = this;
    o.mNextObserver = mObservers;
    mObservers = &o;
}

void Transform::RemoveObserver(TransformObserver& o) {
    Transform* t = o.mObserved;
    if (!t) return;
    // Walks the links rather than the nodes, so removing the first observer needs no special case.
    for (TransformObserver** link = &t->mObservers; *link; link = &(*link)->mNextObserver)
        if (*link == &o) {
            *link = o.mNextObserver;
            break;
        }
    o.mObserved = nullptr;
    o.mNextObserver = nullptr;
}

void Transform::MarkDirty() {
    // A dirty node's descendants are dirty too, so the walk stops at the first dirty one.
    if (mDirty) return;
    // Set before the observers run: one that reads the pose in its callback gets a rebuilt matrix
    // and clears the flag, so that the next change is reported again.
    mDirty = true;
    ++gChangeCount;
    for (TransformObserver* o = mObservers; o;) {
        TransformObserver* next = o->mNextObserver;  // an observer may stop watching
        o->OnTransformChanged(*this);
        o = next;
    }
    for (const auto& c : GetGameObject().Children()) c->GetTransform().MarkDirty();
}

void Transform::SetLocalPosition(const Vec3& p) {
    mLocalPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    // Keeps the stored rotation at unit length, so that rounding does not build up over repeated
    // turns.
    mLocalRotation = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    mLocalScale = s;
    MarkDirty();
}

const Mat4& Transform::LocalToWorldMatrix() const {
    if (mDirty) {
        // Applied to a point from right to left: scale, then rotation, then translation.
        Mat4 local = glm::translate(Mat4(1.0f), mLocalPosition) * glm::mat4_cast(mLocalRotation) *
                     glm::scale(Mat4(1.0f), mLocalScale);
        const Transform* p = Parent();
        // Reading the parent's matrix cleans every ancestor first. A clean node therefore has only
        // clean ancestors, which is what allows MarkDirty to stop at a dirty one.
        mWorld = p ? p->LocalToWorldMatrix() * local : local;
        mDirty = false;
    }
    return mWorld;
}

Vec3 Transform::Position() const {
    return Vec3(LocalToWorldMatrix()[3]);
}

void Transform::SetPosition(const Vec3& p) {
    const Transform* parent = Parent();
    // Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as local
    // (2, 0, 0).
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

Quat Transform::Rotation() const {
    const Transform* p = Parent();
    return p ? p->Rotation() * mLocalRotation : mLocalRotation;
}

void Transform::SetRotation(const Quat& q) {
    const Transform* p = Parent();
    // World rotation is parent times local, so the local part is found by multiplying with the
    // parent's inverse on the left.
    SetLocalRotation(p ? glm::inverse(p->Rotation()) * q : q);
}

Vec3 Transform::LossyScale() const {
    const Transform* p = Parent();
    return p ? p->LossyScale() * mLocalScale : mLocalScale;
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetRotation(q);
    SetPosition(p);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    // A w of 1 applies the translation; the vector versions below use 0 to leave it out.
    return Vec3(LocalToWorldMatrix() * Vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    // The inverse is computed anew for each call and exists only if no scale along the parent
    // chain is zero.
    return Vec3(glm::inverse(LocalToWorldMatrix()) * Vec4(p, 1.0f));
}

Vec3 Transform::TransformVector(const Vec3& v) const {
    return Vec3(LocalToWorldMatrix() * Vec4(v, 0.0f));
}

Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    return Vec3(glm::inverse(LocalToWorldMatrix()) * Vec4(v, 0.0f));
}

void Transform::Translate(const Vec3& delta, Space space) {
    // In Self space the delta is turned by the rotation but not scaled, so its length is in world
    // units either way.
    if (space == Space::World)
        SetPosition(Position() + delta);
    else
        SetPosition(Position() + TransformDirection(delta));
}

void Transform::Rotate(const Vec3& euler, Space space) {
    const Quat q = math::Euler(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(mLocalRotation * q);
    else
        SetRotation(q * Rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    const Quat q = math::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(mLocalRotation * q);
    else
        SetRotation(q * Rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = math::AngleAxis(degrees, axis);
    // Turns the offset from point and adds it back, so the distance to point stays the same; the
    // rotation then follows by the same turn.
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
    const Vec3 f = worldPoint - Position();
    // A target at almost the same position gives no direction to face, so the rotation is kept.
    if (glm::length(f) < 1e-6f) return;
    SetRotation(math::LookRotation(f, up));
}

Transform* Transform::Parent() const {
    GameObject* p = GetGameObject().Parent();
    return p ? &p->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& self = GetGameObject();
    if (parent == Parent()) return;
    // A move under itself or a descendant would make the branch own itself and cut it off from the
    // scene.
    if (parent && (parent == this || parent->IsChildOf(*this))) {
        Log::ErrorF("Cannot make '{}' a child of its own descendant '{}'", self.Path(),
                    parent->GetGameObject().Path());
        return;
    }
    // The world pose has to be read before the move, because it is computed through the current
    // parent.
    const Vec3 worldPos = Position();
    const Quat worldRot = Rotation();
    const Vec3 worldScale = LossyScale();
    // Also taken before the move: a child has its own mScene cleared below, and an object that
    // becomes a root joins this scene.
    Scene* scene = self.GetScene();

    // Take ownership out of the old place.
    std::unique_ptr<GameObject> owned;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == &self) {
                // The pointer is moved out before its slot is erased, otherwise the erase would
                // destroy the object.
                owned = std::move(*it);
                list.erase(it);
                return;
            }
        }
    };
    if (GameObject* old = self.Parent())
        take(old->mChildren);
    else if (scene)
        take(scene->mRoots);
    // Found in neither list: nothing has been changed yet, so the object stays as it was.
    if (!owned) return;
    ++gHierarchyChangeCount;

    if (parent) {
        GameObject& p = parent->GetGameObject();
        self.mParent = &p;
        self.mScene = nullptr;
        p.mChildren.push_back(std::move(owned));
    } else {
        self.mParent = nullptr;
        self.mScene = scene;
        if (scene) scene->mRoots.push_back(std::move(owned));
    }
    // MarkDirty returns at once for a dirty node, so the flag is cleared to make sure this move is
    // counted and the observers are told.
    mDirty = false;
    MarkDirty();
    if (worldPositionStays) {
        SetRotation(worldRot);
        const Vec3 ps = parent ? parent->LossyScale() : Vec3(1.0f);
        // World scale 2 under a parent scale of 4 gives local 0.5; a zero parent axis keeps the
        // world value to avoid dividing by zero. This writes the member directly and relies on
        // SetPosition below to mark the pose dirty.
        mLocalScale = Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                           ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                           ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
        SetPosition(worldPos);
    }
    // A root has no parent to switch it off, so it is passed true.
    self.UpdateActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (t->Parent()) t = t->Parent();
    return const_cast<Transform*>(t);
}

int Transform::ChildCount() const {
    return static_cast<int>(GetGameObject().Children().size());
}

Transform* Transform::GetChild(int index) const {
    const auto& kids = GetGameObject().Children();
    if (index < 0 || index >= static_cast<int>(kids.size())) {
        throw std::out_of_range("Transform child out of bounds");
    }
    return &kids[static_cast<size_t>(index)]->GetTransform();
}

// Gives the position in the parent's children or, for a root, in the scene's roots; an object in
// no list gives 0.
int Transform::GetSiblingIndex() const {
    GameObject& g = GetGameObject();
    const auto* list = SiblingList(g, g.GetScene());
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == &g) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& g = GetGameObject();
    auto* list = SiblingList(g, g.GetScene());
    if (!list) return;
    auto it =
        std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.get() == &g; });
    if (it == list->end()) return;
    auto owned = std::move(*it);
    list->erase(it);
    // The size is taken after the erase, so index is the final place. Moving A to 1 in A, B, C
    // leaves B, C and then gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(owned));
    ++gHierarchyChangeCount;  // sibling order is draw order for equal widget depths
}

std::vector<std::unique_ptr<GameObject>>* Transform::SiblingList(GameObject& g, Scene* scene) {
    if (GameObject* p = g.Parent()) return &p->mChildren;
    return scene ? &scene->mRoots : nullptr;
}

void Transform::SetAsLastSibling() {
    // Larger than any real list, so SetSiblingIndex clamps it to the end.
    SetSiblingIndex(1 << 30);
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& parent) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &parent) return true;
    return false;
}

// Follows one name per step: "Panel/Btn" looks for Panel here, then Btn inside it. An empty path
// returns this transform. The first match at a level is final, so if two children are called Panel
// and only the second holds Btn, the result is null. Objects being destroyed are skipped.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const auto& c : cur->GetGameObject().Children()) {
            if (!c->mDestroying && c->Name() == seg) {
                next = &c->GetTransform();
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

// Searches a child's whole branch before its next sibling. With children A and X, where A also
// holds an X, this returns the one inside A, while FindInAllChildren returns the direct child.
Transform* Transform::FindDeep(std::string_view name) const {
    for (const auto& c : GetGameObject().Children()) {
        if (c->mDestroying) continue;
        if (c->Name() == name) return &c->GetTransform();
        if (Transform* t = c->GetTransform().FindDeep(name)) return t;
    }
    return nullptr;
}

Transform* Transform::FindInAllChildren(std::string_view name) const {
    const auto& kids = GetGameObject().Children();
    for (const auto& c : kids)
        if (!c->mDestroying && c->Name() == name) return &c->GetTransform();
    for (const auto& c : kids)
        if (!c->mDestroying)
            if (Transform* t = c->GetTransform().FindInAllChildren(name)) return t;
    return nullptr;
}

// Each SetParent call removes the last child, which ends the loop. World poses are kept, and
// children A, B, C join the scene's roots as C, B, A.
void Transform::DetachChildren() {
    while (ChildCount() > 0) GetChild(ChildCount() - 1)->SetParent(nullptr);
}

}  // namespace engine
