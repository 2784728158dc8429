/*
 * Drives a StagePerformer by hand and compares the order of enter, update and exit events with
 * exact strings. A request is only noted by SetNextStage and carried out by the next Update,
 * except for a request for "None", which leaves the current stage at once. The recorder supplies
 * the handlers for the stages, so one list shows the order across all of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "framework/util/StagePerformer.h"

using Tarvex::Stage;
using Tarvex::StagePerformer;

namespace {

// Records every event as "enter A", "update A 2 0.5", "exit A".
struct Recorder {
    std::vector<std::string> events;
    // The returned handlers keep a pointer to this recorder, so it must still exist whenever a
    // stage raises an event.
    Tarvex::EventStage Enter() {
        return [this](Stage& s) { events.push_back("enter " + s.Name + " from " + s.LastStage); };
    }
    Tarvex::EventStage Update() {
        return [this](Stage& s) {
            // std::to_string writes six decimals, so a tick of 0.25 is recorded as 0.250000.
            events.push_back("update " + s.Name + " " + std::to_string(s.LoopTimes) + " " +
                             std::to_string(s.TickTime));
        };
    }
    Tarvex::EventStage Exit() {
        return [this](Stage& s) { events.push_back("exit " + s.Name); };
    }
};

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"A", "B", "C"}) m.Add(n, rec.Enter(), rec.Update(), rec.Exit());
    }
    StagePerformer m;
    Recorder rec;
};

TEST_F(StageTest, SwitchHappensAtNextTickWithExitBeforeEnterAndNoUpdate) {
    m.SetNextStage("A");
    EXPECT_EQ(m.GetCurStage(), "None");
    EXPECT_TRUE(rec.events.empty());
    // This tick only enters A. Its 0.5 reaches no update handler, so the first recorded update has
    // count 1 and time 0.25.
    m.Update(0.5f);
    m.Update(0.25f);
    m.SetNextStage("B");
    // One tick does both the exit and the enter, and again passes its 0.1 to neither stage.
    m.Update(0.1f);
    m.Update(0.2f);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"enter A from None", "update A 1 0.250000", "exit A",
                                        "enter B from A", "update B 1 0.200000"}));
}

TEST_F(StageTest, LastRequestBeforeTickWinsAndSameNameKeepsPending) {
    m.SetNextStage("A");
    // A step of zero is enough to carry out a pending switch.
    m.Update(0);
    m.SetNextStage("B");
    m.SetNextStage("C");
    m.SetNextStage("A");  // the current name: ignored, C stays pending
    EXPECT_EQ(m.NextStage(), "C");
    m.Update(0);
    EXPECT_EQ(m.GetCurStage(), "C");
    EXPECT_EQ(rec.events.back(), "enter C from A");
    // B was overwritten before a tick came, so it must not be entered even in passing.
    for (const auto& e : rec.events) EXPECT_NE(e, "enter B from A");
}

TEST_F(StageTest, RequestsFromHandlers) {
    // From an exit handler: lost. From an enter handler: performed next tick, no update first.
    m.SetNextStage("A");
    m.Update(0);
    Stage* a = m.GetCurStageInstance();
    // This handler is added beside the recorder's own. Its request comes while the switch to B is
    // already running and is dropped, which leaves no next stage.
    a->OnExit.Add([this](Stage&) { m.SetNextStage("C"); });
    m.SetNextStage("B");
    m.Update(0);
    EXPECT_EQ(m.GetCurStage(), "B");
    EXPECT_EQ(m.NextStage(), "None");

    StagePerformer m2;
    Recorder r2;
    // The enter handler needs the performer itself, hence a separate one instead of the fixture's.
    m2.Add(
        "X", [&m2](Stage&) { m2.SetNextStage("Y"); }, r2.Update(), r2.Exit());
    m2.Add("Y", r2.Enter(), r2.Update(), r2.Exit());
    m2.SetNextStage("X");
    m2.Update(1);
    // Entering X does not count as a loop, and the next tick goes straight to Y, so X is left
    // without ever being updated.
    EXPECT_EQ(m2.GetCurStageInstance()->LoopTimes, 0);
    m2.Update(1);
    EXPECT_EQ(r2.events, (std::vector<std::string>{"exit X", "enter Y from X"}));
}

TEST_F(StageTest, NoneLeavesAtOnceAndLockRefusesEverySwitch) {
    m.SetNextStage("None");  // no current stage: nothing
    EXPECT_TRUE(rec.events.empty());
    m.SetNextStage("A");
    m.Update(0);
    m.SetNextStage("None");
    // No Update has run since the request, so the exit took place inside SetNextStage.
    EXPECT_EQ(m.GetCurStage(), "None");
    EXPECT_EQ(rec.events.back(), "exit A");

    m.SetNextStage("B");
    m.Update(0);
    m.GetCurStageInstance()->AllowSwitchStage = false;
    engine::LogCapture log;
    m.SetNextStage("C");
    // The lock also covers the immediate way out through "None", so B stays current.
    m.SetNextStage("None");
    m.Update(0);
    EXPECT_EQ(m.GetCurStage(), "B");
    EXPECT_TRUE(log.Contains("【状态锁死！】 无法从状态：B 切换到状态:C"));
    // The flag stays with the stage object until changed.
    m.GetCurStageInstance()->AllowSwitchStage = true;
    m.SetNextStage("C");
    m.Update(0);
    EXPECT_EQ(m.GetCurStage(), "C");
}

TEST_F(StageTest, DuplicateNameIsRefused) {
    // The fixture has already added A, and a repeated name throws instead of replacing its
    // handlers.
    EXPECT_THROW(m.Add("A", nullptr, nullptr, nullptr), std::invalid_argument);
}

}  // namespace
