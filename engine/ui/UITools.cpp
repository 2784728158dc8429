/*
 * Builds child objects and sprites under existing objects and finds a free depth on top of a
 * widget tree.
 */
#include "engine/ui/UITools.h"

#include "engine/ui/UISprite.h"

namespace engine {

GameObject* UITools::AddChild(GameObject& parent, std::string name) {
    GameObject* g = GameObject::Create(std::move(name), &parent.GetTransform());
    g->SetLayer(parent.Layer());
    Transform& t = g->GetTransform();
    t.SetLocalPosition(Vec3(0));
    t.SetLocalRotation(math::Identity());
    t.SetLocalScale(Vec3(1));
    return g;
}

UISprite* UITools::AddSprite(GameObject& go, std::shared_ptr<UIAtlas> atlas,
                             const std::string& spriteName, int depth) {
    auto* s = go.AddComponent<UISprite>();
    s->SetAtlas(std::move(atlas));
    s->SetSpriteName(spriteName);
    s->SetDepth(depth);
    // Must follow the atlas and name, since the size is read from the sprite they select.
    s->MakePixelPerfect();
    return s;
}

int UITools::CalculateNextDepth(const GameObject& go) {
    // Starting at -1 makes a tree without widgets give 0; depths -5 and 3 give 4.
    int depth = -1;
    for (auto* w : go.GetComponentsInChildren<UIWidget>(true)) depth = std::max(depth, w->Depth());
    return depth + 1;
}

}  // namespace engine
