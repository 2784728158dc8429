#pragma once
// Numbered soft bubbles: P002Bubble (draggable, with a number, a tip and a connect hint),
// P002AutoDestroy (pops when particles hit it) and P002Line (whether a line between bubbles
// shows; something else draws it).
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace effects {

class JellySprite;

class P002Bubble : public engine::Component {
    ENGINE_COMPONENT(P002Bubble, engine::Component)
public:
    int mBubbleNum = 1;
    engine::Ref<engine::GameObject> mTipObject;
    engine::Ref<engine::GameObject> mConnectHint;
    engine::Ref<JellySprite> mJellySprite;

    void AddForce(const engine::Vec2& force);
    void ShowCanConnectBubble(P002Bubble* current);

    void Awake() override;
    void Start() override;
    static void Describe(engine::TypeBuilder<P002Bubble>& t);
};

class P002AutoDestroy : public engine::Component {
    ENGINE_COMPONENT(P002AutoDestroy, engine::Component)
public:
    void Start() override;
    void OnParticleCollision(engine::GameObject& other) override;
    static void Describe(engine::TypeBuilder<P002AutoDestroy>&) {}

private:
    bool mPopping = false;
};

class P002Line : public engine::Component {
    ENGINE_COMPONENT(P002Line, engine::Component)
public:
    std::string mLineName = "BubbleLine";
    float mLineInterval = 0.5f;
    std::vector<engine::Vec3> mLinePos;
    bool mIsCreated = false;
    bool mIsLineShow = false;

    void CreateLine(float speed);
    void UpdateLinePos();
    void HideLine();
    void ShowLine();
    void SetLineWidth(float width);
    void Clear();
    static void Describe(engine::TypeBuilder<P002Line>& t);
};

}  // namespace effects
