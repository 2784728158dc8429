#pragma once
// The yard's views as stages of the page's view machine: which touch surface is live, what
// the camera rig may do, whether the building map shows, and which handlers the placed
// buildings carry.
#include "engine/core/Core.h"
#include "framework/util/StagePerformer.h"

class MainScene;

class MainSceneStage : public engine::Component {
    ENGINE_COMPONENT(MainSceneStage, engine::Component)
public:
    engine::Ref<MainScene> Main;
    virtual void Init() {}
    virtual void OnStageEnter(Tarvex::Stage& stage) = 0;
    virtual void OnStageUpdate(Tarvex::Stage& /*stage*/) {}
    virtual void OnStageExit(Tarvex::Stage& stage) = 0;
};

// "NearView": the normal yard, puppies selected through the touch surface.
class MainScene_NearView : public MainSceneStage {
    ENGINE_COMPONENT(MainScene_NearView, MainSceneStage)
public:
    void OnStageEnter(Tarvex::Stage& stage) override;
    void OnStageExit(Tarvex::Stage& stage) override;
};

// "Fly": pan and zoom over the whole yard, the puppies roaming freely.
class MainScene_Fly : public MainSceneStage {
    ENGINE_COMPONENT(MainScene_Fly, MainSceneStage)
public:
    engine::Vec3 mLastPonyPos{0};
    engine::Quat mLastPonyRotation{1, 0, 0, 0};
    void OnStageEnter(Tarvex::Stage& stage) override;
    void OnStageExit(Tarvex::Stage& stage) override;
};

// A standard camera view that no view of the yard registers; kept complete.
class MainScene_Standard : public MainSceneStage {
    ENGINE_COMPONENT(MainScene_Standard, MainSceneStage)
public:
    bool mIsMoved = false;
    void OnStageEnter(Tarvex::Stage& stage) override;
    void OnStageExit(Tarvex::Stage& stage) override;
};

// Holds the "Editor" stage until the building editor registers its own view.
class MainScene_EditorSlot : public MainSceneStage {
    ENGINE_COMPONENT(MainScene_EditorSlot, MainSceneStage)
public:
    void OnStageEnter(Tarvex::Stage& stage) override;
    void OnStageExit(Tarvex::Stage& /*stage*/) override {}
};
