#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: it owns its root objects. Loading from data lives in engine/scene.
class Scene {
public:
    Scene(std::string name, int handle);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return mName; }
    int Handle() const { return mHandle; }
    bool IsLoaded() const { return mLoaded; }
    void SetLoaded(bool loaded) { mLoaded = loaded; }
    std::vector<GameObject*> RootObjects() const;
    size_t RootCount() const { return mRoots.size(); }

private:
    friend class GameObject;
    friend class Transform;
    friend class World;
    std::string mName;
    int mHandle;
    bool mLoaded = true;
    std::vector<std::unique_ptr<GameObject>> mRoots;
};

}  // namespace engine
