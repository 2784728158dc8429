/*
 * Builds sprites and buttons from an atlas and applies fades, tints, depth shifts and atlas swaps
 * down whole object trees. ForEachWidget also reaches inactive objects, while FadeOut and FadeIn
 * stop at any branch that is not active. Timed colour changes are fwui tweens targeted at the
 * widget, which is how a later call can kill an earlier one. A null object, parent or scroll view
 * makes a helper do nothing or return null.
 */
#include "framework/ui/WudgeToolsExtends.h"

#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventDelegate.h"
#include "engine/ui/SpringPanel.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITools.h"
#include "framework/ui/WidgetTweens.h"

using engine::GameObject;
using engine::Tweens;

namespace {

// Every widget of the tree, inactive parts included, parent before children.
template <class W, class Fn>
void ForEachWidget(GameObject& go, const Fn& fn) {
    // The callback runs while Children() is being walked, so it must not add or remove objects in
    // the tree.
    for (W* w : go.GetComponents<W>()) fn(*w);
    for (const auto& child : go.Children()) ForEachWidget<W>(*child, fn);
}

// Only one tween should switch inActiveGo off. It is the object's own widget if it has one;
// otherwise the request passes down through the first child alone. For a bare holder with sprites
// A and B, A's tween carries it and B's does not. That path must therefore lead to an active
// widget for the switch-off to happen.
void FadeOut(GameObject& go, float time, bool stopAllAction, bool inactive,
             const engine::Ref<GameObject>& inActiveGo) {
    if (!go.ActiveInHierarchy()) return;
    auto* widget = go.GetComponent<engine::UIWidget>();
    if (widget) {
        // Without this, an older colour tween would go on writing to the same widget during the
        // fade.
        if (stopAllAction) Tweens::Kill(widget);
        engine::Color c = widget->GetColor();
        c.a = 0;
        auto tween = fwui::ColorTo(*widget, c, time);
        if (inactive)
            tween.OnComplete([inActiveGo] {
                if (inActiveGo) inActiveGo->SetActive(false);
            });
    }
    bool first = true;
    for (const auto& child : go.Children()) {
        FadeOut(*child, time, stopAllAction, first && inactive && !widget, inActiveGo);
        first = false;
    }
}

void FadeIn(GameObject& go, float time, bool stopAllAction, bool active) {
    // Must precede the activity test, or an inactive root would return at once. Children are
    // passed false, so parts that were hidden on their own stay hidden.
    if (active) go.SetActive(true);
    if (!go.ActiveInHierarchy()) return;
    if (auto* widget = go.GetComponent<engine::UIWidget>()) {
        if (stopAllAction) Tweens::Kill(widget);
        // Makes the fade start from invisible whatever the alpha was. It always ends at 1, so a
        // widget that was half transparent comes back opaque.
        widget->SetAlpha(0);
        engine::Color c = widget->GetColor();
        c.a = 1;
        fwui::ColorTo(*widget, c, time);
    }
    for (const auto& child : go.Children()) FadeIn(*child, time, stopAllAction, false);
}

}  // namespace

engine::UIRoot* WudgeToolsExtends::GetActiveUIRoot() {
    GameObject* go = GetActiveUIRootGameObject();
    return go ? go->GetComponent<engine::UIRoot>() : nullptr;
}

GameObject* WudgeToolsExtends::GetActiveUIRootGameObject() {
    return GameObject::Find("UI Root");
}

GameObject* WudgeToolsExtends::AddButton(GameObject* parent,
                                         const std::shared_ptr<engine::UIAtlas>& atlas,
                                         const std::string& spriteName, int depth,
                                         engine::Component* onClickTarget,
                                         const std::string& onClickMethod) {
    if (!parent) return nullptr;
    GameObject* child = engine::UITools::AddChild(*parent, spriteName);
    // Kept inactive while it is assembled, so the button does not go live before it has its tween
    // target and collider.
    child->SetActive(false);
    auto* button = child->AddComponent<engine::UIButton>();
    engine::UISprite* sprite = AddSprite(child, atlas, spriteName, depth);
    // AddSprite puts the sprite on a child object, so the button has to be pointed at that child.
    button->TweenTarget = &sprite->GetGameObject();
    auto* box = child->AddComponent<engine::BoxCollider>();
    // Read after AddSprite has sized the sprite: a 120 by 60 picture gives a 120 by 60 touch box.
    box->Size = engine::Vec3(float(sprite->Width()), float(sprite->Height()), 0);
    child->SetActive(true);
    if (onClickTarget)
        engine::EventDelegate::Add(button->OnClickList, onClickTarget, onClickMethod);
    return child;
}

engine::UISprite* WudgeToolsExtends::AddSprite(GameObject* go,
                                               const std::shared_ptr<engine::UIAtlas>& atlas,
                                               const std::string& spriteName, int depth) {
    if (!go) return nullptr;
    GameObject* holder = engine::UITools::AddChild(*go, spriteName);
    auto* sprite = holder->AddComponent<engine::UISprite>();
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName(spriteName);
    sprite->SetDepth(depth);
    // Comes after the atlas and sprite name, because the size is taken from that picture.
    sprite->MakePixelPerfect();
    return sprite;
}

engine::UISprite* WudgeToolsExtends::CloneSprite(const engine::UISprite* fromSprite,
                                                 GameObject* toParent, int depth) {
    if (!fromSprite || !toParent) return nullptr;
    GameObject* holder =
        engine::UITools::AddChild(*toParent, fromSprite->GetGameObject().Name() + "(Clone)");
    auto* sprite = holder->AddComponent<engine::UISprite>();
    sprite->SetAtlas(fromSprite->Atlas());
    sprite->SetSpriteName(fromSprite->SpriteName());
    sprite->SetDepth(depth);
    // Copies the source's current size, so a resized sprite keeps it. Colour and transform are not
    // copied.
    sprite->SetDimensions(fromSprite->Width(), fromSprite->Height());
    return sprite;
}

void WudgeToolsExtends::FadeOutChildren(GameObject* go, float time, bool stopAllAction,
                                        bool inactive, GameObject* inActiveGo) {
    if (go) FadeOut(*go, time, stopAllAction, inactive, engine::Ref<GameObject>(inActiveGo));
}

void WudgeToolsExtends::FadeInChildren(GameObject* go, float time, bool stopAllAction,
                                       bool active) {
    if (go) FadeIn(*go, time, stopAllAction, active);
}

void WudgeToolsExtends::TintToChildren(GameObject* go, const engine::Color& color, float time) {
    if (!go) return;
    ForEachWidget<engine::UIWidget>(*go, [&](engine::UIWidget& w) {
        // Stops running fades as well, along with their completions; the new colour then replaces
        // alpha too, not just the tint.
        Tweens::Kill(&w);
        fwui::ColorTo(w, color, time);
    });
}

void WudgeToolsExtends::SetChildrenZOrder(GameObject* go, int offset) {
    if (!go) return;
    // Relative order is kept: depths 3 and 5 with offset 10 become 13 and 15. Repeated calls add
    // up.
    ForEachWidget<engine::UIWidget>(*go,
                                    [&](engine::UIWidget& w) { w.SetDepth(w.Depth() + offset); });
}

void WudgeToolsExtends::ScrollViewAutoScroll(engine::UIScrollView* scrollView, float strength,
                                             float delay) {
    if (!scrollView) return;
    // The list is put at its start, moved to the far end, then sprung back so its content runs
    // past. The start position must be read after the reset and before the move.
    scrollView->ResetPosition();
    engine::Transform& t = scrollView->GetTransform();
    const engine::Vec3 start = t.LocalPosition();
    const engine::Bounds b = scrollView->ContentBounds();
    switch (scrollView->Movement) {
        case engine::UIScrollMovement::Horizontal:
            // Extents are half sizes, so twice the extent is the full content length: 400 gives a
            // move of 800. RestrictWithinBounds then pulls the overshoot back to the edge of the
            // content.
            scrollView->MoveRelative(engine::Vec3(-2 * b.extents.x, 0, 0));
            break;
        case engine::UIScrollMovement::Vertical:
            scrollView->MoveRelative(engine::Vec3(0, 2 * b.extents.y, 0));
            break;
        default:
            // Other movement modes get only the reset, with no scroll.
            return;
    }
    scrollView->RestrictWithinBounds(true);
    // The spring may start after a delay, by which time the list could be destroyed.
    engine::Ref<GameObject> go(&scrollView->GetGameObject());
    auto spring = [go, start, strength] {
        if (go) engine::SpringPanel::Begin(go.Get(), start, strength);
    };
    if (delay <= 0.001f) {
        spring();
        return;
    }
    // A do-nothing tween times the wait, so killing the list's tweens also cancels it.
    Tweens::Kill(&t);
    Tweens::Scale(t, t.LocalScale(), delay).OnComplete(spring);
}

void WudgeToolsExtends::ChangeChildrenUISpriteAtlas(GameObject* go,
                                                    const std::shared_ptr<engine::UIAtlas>& atlas) {
    if (!go || !atlas) return;
    ForEachWidget<engine::UISprite>(*go, [&](engine::UISprite& s) {
        // A sprite whose name the new atlas lacks keeps its old atlas, so it still has a picture
        // to draw.
        if (atlas->GetSprite(s.SpriteName())) s.SetAtlas(atlas);
    });
}
