/*
 * Gives each object an id and a shared life token whose pointer is cleared on death, so handles
 * that outlive it can tell, and passes destruction of live objects to the current World.
 */
#include "engine/core/Object.h"

#include <atomic>

#include <fmt/format.h>

#include "engine/core/World.h"

namespace engine {

namespace {
// Atomic, so objects built on different threads get distinct ids.
std::atomic<uint64_t> gNextObjectId{1};
}

void ThrowDeadHandle(const char* typeName) {
    throw DeadHandleError(fmt::format("use of a destroyed or missing object ({})", typeName));
}

Object::Object() : mLife(std::make_shared<LifeToken>()), mId(gNextObjectId++) {
    mLife->object = this;
}

Object::~Object() {
    mLife->object = nullptr;
}

void Object::Destroy(Object* object, float delay) {
    if (!object || !object->Alive()) return;
    World::Current().QueueDestroy(object, delay);
}

void Object::DestroyImmediate(Object* object) {
    if (!object || !object->Alive()) return;
    World::Current().DestroyNow(object);
}

}  // namespace engine
