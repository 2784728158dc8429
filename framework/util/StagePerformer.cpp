/*
 * Runs named stages one at a time through enter, update and exit handlers. SetNextStage records a
 * request and Update carries it out on a later tick, or, with no request pending, advances the
 * current stage's counters and raises its update. Handlers may call back into the machine, so the
 * stage being run is held by a shared pointer while its handlers execute.
 */
#include "framework/util/StagePerformer.h"

#include <stdexcept>

#include "engine/core/Log.h"

namespace Tarvex {

void Stage::OnNotifyEnter() {
    LoopTimes = 0;
    OnEnter.Raise(*this);
}

void Stage::OnNotifyUpdate() {
    ++LoopTimes;
    OnUpdate.Raise(*this);
}

void Stage::OnNotifyExit() {
    OnExit.Raise(*this);
}

Stage& StagePerformer::Add(const std::string& name, EventStage onEnter, EventStage onUpdate,
                           EventStage onExit) {
    auto stage = std::make_shared<Stage>();
    if (onEnter) stage->OnEnter.Add(std::move(onEnter));
    if (onUpdate) stage->OnUpdate.Add(std::move(onUpdate));
    if (onExit) stage->OnExit.Add(std::move(onExit));
    return Add(name, std::move(stage));
}

Stage& StagePerformer::Add(const std::string& name, std::shared_ptr<Stage> stage) {
    stage->Name = name;
    stage->Performer = this;
    if (name == Stage::kNone) throw std::invalid_argument("\"None\" names no stage");
    // emplace leaves an existing entry untouched, so the earlier stage keeps its name when this
    // throws.
    auto [it, added] = mStages.emplace(name, stage);
    if (!added) throw std::invalid_argument("stage already registered: " + name);
    return *it->second;
}

void StagePerformer::Remove(const std::string& name) {
    // A current stage survives this and goes on ticking, since mCurStage also owns it. A pending
    // request for the name is dropped with an error at the next Update.
    mStages.erase(name);
}

void StagePerformer::Clear() {
    mCurStage.reset();
    mStages.clear();
}

std::string StagePerformer::GetCurStage() const {
    return mCurStage ? mCurStage->Name : Stage::kNone;
}

void StagePerformer::SetNextStage(const std::string& name) {
    // The lock is tested when the request is made; a request accepted earlier still goes through.
    if (mCurStage && !mCurStage->AllowSwitchStage) {
        engine::Log::Info("【状态锁死！】 无法从状态：" + mCurStage->Name + " 切换到状态:" + name);
        return;
    }
    if (name == GetCurStage()) return;
    mNextStage = name;
    if (name == Stage::kNone) {
        // Held so an exit handler that clears the machine cannot free the stage under us.
        const std::shared_ptr<Stage> leaving = mCurStage;
        if (leaving) leaving->OnExit.Raise(*leaving);
        // Drops a request made by the exit handler, so leaving to "None" ends with nothing
        // pending.
        mNextStage = Stage::kNone;
        mCurStage.reset();
    }
}

void StagePerformer::Update(float deltaTime) {
    if (mNextStage != Stage::kNone) {
        const std::string pending = mNextStage;
        auto it = mStages.find(pending);
        if (it == mStages.end()) {
            // Callers only ask for registered names; drop the request rather than leave
            // the machine stuck retrying it every frame.
            engine::Log::Error("StagePerformer: no stage named " + pending);
            mNextStage = Stage::kNone;
            return;
        }
        const std::shared_ptr<Stage> target = it->second;
        const std::shared_ptr<Stage> leaving = mCurStage;
        // Taken before the exit handlers run, as they may clear the current stage.
        target->LastStage = GetCurStage();
        target->TickTime = 0;
        if (leaving) leaving->OnExit.Raise(*leaving);
        // A request made by the exit handler is discarded.
        mNextStage = pending;
        mCurStage = target;
        // Cleared before OnEnter, so a request made by an enter handler is kept for the next tick.
        mNextStage = Stage::kNone;
        target->LoopTimes = 0;
        target->OnEnter.Raise(*target);
        return;
    }
    if (const std::shared_ptr<Stage> cur = mCurStage) {
        cur->TickTime += deltaTime;
        // The first update after entering sees LoopTimes 1 and TickTime equal to that tick's
        // deltaTime.
        ++cur->LoopTimes;
        cur->OnUpdate.Raise(*cur);
    }
}

}  // namespace Tarvex
