#pragma once
// A state machine whose states are named. The owner ticks it once per frame; a requested
// switch happens at the next tick (exit of the old stage, enter of the new one, no update in
// that tick), except the switch to no stage ("None"), which happens at once.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace Tarvex {

class Stage;
class StagePerformer;

using EventStage = std::function<void(Stage&)>;

class Stage {
public:
    static constexpr const char* kNone = "None";

    engine::Event<void(Stage&)> OnEnter;
    engine::Event<void(Stage&)> OnUpdate;
    engine::Event<void(Stage&)> OnExit;

    float TickTime = 0;
    int LoopTimes = 0;
    std::string LastStage = kNone;
    std::string Name = kNone;
    StagePerformer* Performer = nullptr;
    // False locks the machine in this stage: every request is refused while it is current.
    bool AllowSwitchStage = true;

    void OnNotifyEnter();
    void OnNotifyUpdate();
    void OnNotifyExit();
};

class StagePerformer {
public:
    // Registers a stage with its handlers (each may be empty).
    Stage& Add(const std::string& name, EventStage onEnter, EventStage onUpdate, EventStage onExit);
    // Throws std::invalid_argument for a name already registered (the stage has taken it).
    Stage& Add(const std::string& name, std::shared_ptr<Stage> stage);
    void Remove(const std::string& name);
    // Forgets the current stage without an exit; a pending switch stays.
    void Clear();

    void SetNextStage(const std::string& name);
    void Update(float deltaTime);

    std::string GetCurStage() const;
    Stage* GetCurStageInstance() const { return mCurStage.get(); }
    // The pending request, "None" when there is none.
    const std::string& NextStage() const { return mNextStage; }

private:
    std::string mNextStage = Stage::kNone;
    std::shared_ptr<Stage> mCurStage;
    std::map<std::string, std::shared_ptr<Stage>> mStages;
};

}  // namespace Tarvex
