#pragma once
// Small components that pages add by code or scenes carry: a billboard, a button press
// animation, a colour flasher, a counting number label, a floating text, a timed
// self-destruction, a tag dictionary, a boxed integer, a blob shadow, a render-queue
// setter, a visibility flag and a test spawner.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "framework/util/AutoDestroy.h"
#include "game_model/DataValue.h"

namespace engine {
class Material;
class UILabel;
}  // namespace engine

// Faces the same way as the main camera, world up as its up.
class BillBoard : public engine::Component {
    ENGINE_COMPONENT(BillBoard, engine::Component)
public:
    void Update() override { OnUpdate(); }
    virtual void OnUpdate();
    static void Describe(engine::TypeBuilder<BillBoard>&) {}
};

// Press animation and click sound of a widget-kit button.
class ButtonEffect : public engine::Component {
    ENGINE_COMPONENT(ButtonEffect, engine::Component)
public:
    bool NeedSoundEffect = true;
    void Start() override;
    void OnButtonEffect();
    static void Describe(engine::TypeBuilder<ButtonEffect>& t);
};

// Endless colour ping-pong of its renderer's material.
class FlashObject : public engine::Component {
    ENGINE_COMPONENT(FlashObject, engine::Component)
public:
    engine::Color From{1, 1, 1, 1};
    engine::Color To{1, 1, 1, 0};
    float Flash = 0.6f;  // seconds per leg
    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<FlashObject>& t);

private:
    engine::Tween ColorTween(const engine::Color& to);
    engine::Material* mMat = nullptr;
    engine::Ref<engine::Component> mRenderer;  // tweens of the material are kept on it
    engine::Tween mSeq;
};

// A number label that counts toward ResultValue one tick at a time.
class JumpyNumber : public engine::Component {
    ENGINE_COMPONENT(JumpyNumber, engine::Component)
public:
    int mValue = 0;
    float mTickDelta = 0;
    float TickTime = 0.1f;
    int ResultValue = 0;
    float JumpyFactor = 0.2f;
    std::string PrefixStr;
    void SetCurValue(int v) { mValue = v; }
    void Update() override;
    static void Describe(engine::TypeBuilder<JumpyNumber>& t);
};

// Floating text that fades in, drifts, fades out and removes itself.
class LabelFadeInout : public engine::Component {
    ENGINE_COMPONENT(LabelFadeInout, engine::Component)
public:
    engine::Ref<engine::UILabel> Label;
    static LabelFadeInout* Create(engine::GameObject* parent, engine::Vec3 pos,
                                  const std::string& des);
    static LabelFadeInout* ShowFlyout(engine::GameObject* parent, engine::Vec3 pos,
                                      const std::string& des, engine::Vec3 offset,
                                      engine::Color color, float duration, int fsize);
    static void Describe(engine::TypeBuilder<LabelFadeInout>&) {}
};

// Values by text key, for owners to mark objects with.
class MonoTag : public engine::Component {
    ENGINE_COMPONENT(MonoTag, engine::Component)
public:
    std::map<std::string, game_model::DataValue>& Tags() { return mTags; }
    static void Describe(engine::TypeBuilder<MonoTag>&) {}

private:
    std::map<std::string, game_model::DataValue> mTags;
};

struct RefInt {
    int i = 0;
    explicit RefInt(int value) : i(value) {}
};

// A blob shadow that follows its target at a fixed height.
class ObjectShadow : public engine::Component {
    ENGINE_COMPONENT(ObjectShadow, engine::Component)
public:
    float Height = 0;
    engine::Ref<engine::GameObject> Target;
    static ObjectShadow* Generate(engine::GameObject* go, float height);
    void Start() override;
    void FixedUpdate() override;
    static void Describe(engine::TypeBuilder<ObjectShadow>& t);

private:
    std::shared_ptr<engine::Material> mMaterial;
};

// Forces the render queue of its shared material, every frame or once.
class RenderQueueAdjust : public engine::Component {
    ENGINE_COMPONENT(RenderQueueAdjust, engine::Component)
public:
    int RenderQueue = 3000;
    bool RunOnlyOnce = false;
    void Update() override;
    static void Describe(engine::TypeBuilder<RenderQueueAdjust>& t);
};

// Follows its renderer's visibility to any camera.
class RenderVis : public engine::Component {
    ENGINE_COMPONENT(RenderVis, engine::Component)
public:
    bool IsVisible() const { return mIsVisible; }
    void OnBecameVisible() override { mIsVisible = true; }
    void OnBecameInvisible() override { mIsVisible = false; }
    static void Describe(engine::TypeBuilder<RenderVis>&) {}

private:
    bool mIsVisible = false;
};

// Test spawner: 200 figures from "Female" and "Male" scattered over the ground.
class UnitManager : public engine::Component {
    ENGINE_COMPONENT(UnitManager, engine::Component)
public:
    static inline UnitManager* Instance = nullptr;
    static inline float GenRange = 50;
    UnitManager() { Instance = this; }
    ~UnitManager() override {
        if (Instance == this) Instance = nullptr;
    }
    const std::vector<engine::Ref<engine::GameObject>>& UnitList() const { return mUnitList; }
    void Start() override { Generate(); }
    void Generate();
    static void Describe(engine::TypeBuilder<UnitManager>&) {}

private:
    std::vector<engine::Ref<engine::GameObject>> mUnitList;
};
