#pragma once
// The yard host with the steps the popup runs share: finding the popups, tapping objects by
// path, and what a puppy's achievements need.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game_model/tables/GameTemplate.h"
#include "home/hud/UIGetFreeVideo.h"
#include "home/popups/AchievementEnter.h"
#include "home/popups/AchievementPopup.h"
#include "home/popups/FeedGameBox.h"
#include "home/popups/UIUnLock.h"
#include "tests/e2e/home/YardHost.h"

class PopupsHost : public YardHost {
protected:
    static constexpr const char* kInfoIcon = "@UI Root/Screen_TopRight/AniInfoBox(Clone)/content";
    static constexpr const char* kEntry = "@UI Root/Screen_TopRight/AchievementEnter/Achievement";
    static constexpr const char* kFeedSwap =
        "@UI Root/Screen_BottomLeft/FeedGameBox(Clone)/Pos/SwapButton";

    void SetUp() override {
        // These runs test taps and saved values, not pixels: the null renderer keeps each
        // within its time in the sanitizer build. The screenshot run turns drawing back on.
        setenv("PUPPY_NO_DRAWING", "1", 1);
        YardHost::SetUp();
        mSink = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) {
            if (line.find("Exception in") != std::string_view::npos) exceptions.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::Log::RemoveSink(mSink);
        YardHost::TearDown();
    }
    template <class T>
    static std::vector<T*> Live() {
        return engine::GameObject::FindObjectsOfType<T>();
    }
    template <class T>
    static T* One() {
        const auto all = Live<T>();
        return all.size() == 1 ? all.front() : nullptr;
    }
    // Taps an object where the player sees it, then lets the tap's pop run.
    void TapAt(const std::string& path, float settle = 0.8f) {
        const auto r = mHost->Tap(path);
        EXPECT_TRUE(r.Ok()) << path << ": " << r.message;
        mHost->Seconds(settle);
    }
    static void FinishEveryAchievement(int dog) {
        auto& gm = game_model::GameManager::Instance();
        for (const auto* row : game_model::GameTemplate::Lis())
            if (row->IsAchievement)
                for (int i = 0; i < row->AchievementTimes; ++i)
                    gm.CompleteGameToAchievement(dog, game_model::ToPage(row->key));
    }
    std::vector<std::string> exceptions;
    int mSink = 0;
};
