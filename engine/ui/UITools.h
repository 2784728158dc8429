#pragma once
// Helpers over widget trees that the game's own tools build on.
#include "engine/core/Core.h"

namespace engine {

class UIAtlas;
class UISprite;

class UITools {
public:
    // A child with identity local pose on the parent's layer.
    static GameObject* AddChild(GameObject& parent, std::string name = "GameObject");
    // A sprite of the atlas on go, at `depth`, sized to its pixels.
    static UISprite* AddSprite(GameObject& go, std::shared_ptr<UIAtlas> atlas,
                               const std::string& spriteName, int depth);
    // The widget depth above every widget under go, plus one.
    static int CalculateNextDepth(const GameObject& go);
};

}  // namespace engine
