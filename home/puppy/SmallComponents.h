/*
 * Declares an entity that reacts to finished clips, a clickable frame tied to a puppy key, and an
 * empty marker. The frame joins its label and sprites to one key and can be built with its click
 * callback through Generate.
 */
#pragma once
// Small components of the yard that no page makes on its normal paths: a decorative
// character's clip loop, a puppy's level frame, and a marker.
#include <functional>

#include "engine/core/Core.h"
#include "framework/components/DirtyObject.h"
#include "game_model/Entity.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine
class DragObject;

class PrincessIdle : public game_model::Entity {
    ENGINE_COMPONENT(PrincessIdle, game_model::Entity)
public:
    void Start() override;
    void OnAniCompleted(const std::string& name, Entity* sender, int loopTimes);
};

class SelectPonyInfo : public DirtyObject {
    ENGINE_COMPONENT(SelectPonyInfo, DirtyObject)
public:
    static constexpr const char* kPrefab = "UI/Game/Prefabs/SelectPonyInfo";
    using EventClick = engine::Event<void(SelectPonyInfo*)>;
    EventClick OnClick;

    static SelectPonyInfo* Generate(int key, std::function<void(SelectPonyInfo*)> onClick);
    int PonyKey() const { return mPonyKey; }
    void PonyKey(int key);
    void Show(engine::UISprite* sprite);
    void Hide(engine::UISprite* sprite);
    bool OnTouchFrameBegin(DragObject* sender);
    bool OnFrameMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTouchFrameEnd(DragObject* sender);

    void Start() override;
    void Refresh() override;

private:
    void Bind();
    // PonyKey() returns -100 until a key has been stored, so callers must not take the value of a
    // fresh frame for a puppy's key.
    int mPonyKey = -100;
    // These references start out empty, so code that uses them has to test them first.
    engine::Ref<engine::UILabel> mLevelNum;
    engine::Ref<engine::UISprite> mFrame;
    engine::Ref<engine::UISprite> mLockedIcon;
    engine::Ref<engine::UISprite> mOpenedIcon;
    bool mIsMoved = false;
    bool mBound = false;
};

// Adds no data or methods of its own, so all it can do is mark the object it sits on.
class Select : public engine::Component {
    ENGINE_COMPONENT(Select, engine::Component)
};
