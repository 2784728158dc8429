#pragma once
// Operations on whole widget trees. Walks visit the object first, then its children in
// order, recursively.
#include <memory>
#include <string>

#include "engine/core/Core.h"

namespace engine {
class UIAtlas;
class UIRoot;
class UIScrollView;
class UISprite;
}  // namespace engine

class WudgeToolsExtends {
public:
    // The UI root of the scene object "UI Root"; null without one.
    static engine::UIRoot* GetActiveUIRoot();
    static engine::GameObject* GetActiveUIRootGameObject();

    // A child named spriteName with a button, a pixel-perfect sprite child, a collider of
    // the sprite's size and, with a target, a click entry calling onClickMethod by name.
    static engine::GameObject* AddButton(engine::GameObject* parent,
                                         const std::shared_ptr<engine::UIAtlas>& atlas,
                                         const std::string& spriteName, int depth,
                                         engine::Component* onClickTarget,
                                         const std::string& onClickMethod);
    static engine::UISprite* AddSprite(engine::GameObject* go,
                                       const std::shared_ptr<engine::UIAtlas>& atlas,
                                       const std::string& spriteName, int depth);
    static engine::UISprite* CloneSprite(const engine::UISprite* fromSprite,
                                         engine::GameObject* toParent, int depth);

    // Fades every active widget of the tree to alpha 0; with inactive, the first widget met
    // along the chain of first children carries the deactivation of inActiveGo.
    static void FadeOutChildren(engine::GameObject* go, float time, bool stopAllAction,
                                bool inactive, engine::GameObject* inActiveGo);
    static void FadeOutChildren(engine::GameObject* go, float time, bool stopAllAction,
                                bool inactive) {
        FadeOutChildren(go, time, stopAllAction, inactive, go);
    }
    // With active, go is activated first; inactive children stay dark.
    static void FadeInChildren(engine::GameObject* go, float time, bool stopAllAction, bool active);
    static void TintToChildren(engine::GameObject* go, const engine::Color& color, float time);
    static void SetChildrenZOrder(engine::GameObject* go, int offset);
    // Jumps the list by its content size and springs it back: a hint that it scrolls.
    static void ScrollViewAutoScroll(engine::UIScrollView* scrollView, float strength, float delay);
    static void ChangeChildrenUISpriteAtlas(engine::GameObject* go,
                                            const std::shared_ptr<engine::UIAtlas>& atlas);
};
