#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

// Base of everything the engine owns and hands out weak handles to.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    uint64_t InstanceId() const { return mId; }
    // False once the object was destroyed (immediately or at the end of the frame).
    bool Alive() const { return mLife->object != nullptr; }
    const std::shared_ptr<LifeToken>& Life() const { return mLife; }

    // Destroy at the end of this frame, or after `delay` seconds of game time.
    static void Destroy(Object* object, float delay = 0.0f);
    // Destroy now; the memory is released at the end of the frame so callers up the stack stay
    // safe.
    static void DestroyImmediate(Object* object);

protected:
    // Called by the owner when the object dies: handles read null from here on.
    void MarkDead() { mLife->object = nullptr; }
    friend class World;

private:
    std::shared_ptr<LifeToken> mLife;
    std::string mName;
    uint64_t mId;
};

template <typename T>
Ref<T>::Ref(T* object) {
    if (object) {
        mLife = static_cast<const Object*>(object)->Life();
        mPtr = object;
    }
}

}  // namespace engine
