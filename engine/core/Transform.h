#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Scene;

enum class Space { Self, World };

class Transform;

// Told when a watched transform's world pose may have changed: once after each read of that
// pose, so a cache that reads the pose when told hears of every later move.
class TransformObserver {
public:
    virtual void OnTransformChanged(Transform& t) = 0;

protected:
    virtual ~TransformObserver() = default;

private:
    friend class Transform;
    TransformObserver* mNextObserver = nullptr;
    Transform* mObserved = nullptr;
};

// Position, rotation and scale of a GameObject relative to its parent. The hierarchy itself
// (parent, children in order) lives on the GameObject; these calls reach it.
class Transform final : public Component {
    ENGINE_COMPONENT(Transform, Component)
public:
    Vec3 LocalPosition() const { return mLocalPosition; }
    void SetLocalPosition(const Vec3& p);
    Quat LocalRotation() const { return mLocalRotation; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalScale() const { return mLocalScale; }
    void SetLocalScale(const Vec3& s);
    Vec3 LocalEulerAngles() const { return math::ToEuler(mLocalRotation); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
    // World scale, ignoring skew.
    Vec3 LossyScale() const;
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

    const Mat4& LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    // Rotation only.
    Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
    // Rotation and scale.
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));
    void LookAt(const Transform& target, const Vec3& up = Vec3(0, 1, 0)) {
        LookAt(target.Position(), up);
    }

    // Hierarchy.
    Transform* Parent() const;
    // Keeps the world pose by default, as the original engine does.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root() const;
    int ChildCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& parent) const;
    // A direct child by name, or a path of names ("Panel/Btn"); inactive objects included.
    Transform* Find(std::string_view path) const;
    // Depth-first search of all descendants by name, inactive included.
    Transform* FindDeep(std::string_view name) const;
    // A direct child by name, else the same search inside each child in order: the nearest
    // level wins within a branch, the first branch wins overall. Inactive included.
    Transform* FindInAllChildren(std::string_view name) const;
    void DetachChildren();

    // Grows whenever any transform's world pose may have changed; lets caches of world
    // poses (physics queries) skip their checks while nothing moved.
    static uint64_t ChangeCount();
    // Grows whenever any object changes parent or its place among its siblings.
    static uint64_t HierarchyChangeCount();

    // An observer watches one transform at a time; adding it elsewhere moves it.
    void AddObserver(TransformObserver& o);
    static void RemoveObserver(TransformObserver& o);
    ~Transform() override;

private:
    friend class GameObject;
    void MarkDirty();
    static std::vector<std::unique_ptr<GameObject>>* SiblingList(GameObject& g, Scene* scene);
    mutable Mat4 mWorld{1.0f};
    mutable bool mDirty = true;
    TransformObserver* mObservers = nullptr;
    Vec3 mLocalPosition{0.0f};
    Quat mLocalRotation{1, 0, 0, 0};
    Vec3 mLocalScale{1.0f};
};

}  // namespace engine
