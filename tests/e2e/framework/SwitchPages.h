#pragma once
// Test pages for the page-switch runs: a page root that writes down when each of its hooks
// runs, a widget that counts the clicks it gets, and a host over a copy of the game's
// scenes with the test pages added.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/store/PrefStore.h"
#include "framework/app/LoadingScene.h"
#include "framework/app/PBase.h"

struct PageMark {
    std::string page;  // the scene the page root sits in
    std::string what;  // awake, start, init, destroy
    double time;
    bool loading;     // PBase::IsLoading then
    bool overlay;     // a loading overlay was up then
    bool maskActive;  // the page's input blocker was on then
};

class SwitchTestPage : public PBase {
    ENGINE_COMPONENT(SwitchTestPage, PBase)
public:
    std::string PageName = "None";
    static inline std::vector<PageMark> Marks;

    PageNumber GetPageNum() const override { return game_model::ToPage(PageName); }
    void SuperAwake() override {
        PBase::SuperAwake();
        Mark("awake");
    }
    void SuperStart() override {
        PBase::SuperStart();
        Mark("start");
    }
    void InitGame() override { Mark("init"); }
    void SuperDestroy() override { Mark("destroy"); }

    static void Describe(engine::TypeBuilder<SwitchTestPage>& t) {
        t.Setting("PageName", &SwitchTestPage::PageName);
    }
    // The marks of one kind, in order.
    static std::vector<PageMark> Of(const std::string& what) {
        std::vector<PageMark> out;
        for (const auto& m : Marks)
            if (m.what == what) out.push_back(m);
        return out;
    }

private:
    void Mark(const char* what) {
        const engine::Scene* s = GetGameObject().GetScene();
        Marks.push_back({s ? s->Name() : "", what, engine::Time::TimeSinceStart(), IsLoading,
                         LoadingScene::Current() != nullptr,
                         mEventMask && mEventMask->GetGameObject().ActiveSelf()});
    }
};

class TouchProbe : public engine::Component {
    ENGINE_COMPONENT(TouchProbe, engine::Component)
public:
    int Clicks = 0;
    void OnClick() override { ++Clicks; }
};

// A headless game over the real scenes plus this folder's test pages, with its own data
// folder (ctest runs cases in parallel processes).
class SwitchHost : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mRoot = std::filesystem::temp_directory_path() /
                (std::string("puppy-switch-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
        const std::filesystem::path assets = PUPPY_ASSET_DIR;
        std::filesystem::create_directories(mRoot / "assets" / "scenes");
        std::filesystem::create_directory_symlink(assets / "resources",
                                                  mRoot / "assets" / "resources");
        for (const auto& dir : {assets / "scenes", std::filesystem::path(SWITCH_TEST_SCENES)})
            for (const auto& f : std::filesystem::directory_iterator(dir))
                std::filesystem::create_symlink(f.path(),
                                                mRoot / "assets" / "scenes" / f.path().filename());
        SwitchTestPage::Marks.clear();
        PBase::IsLoading = false;
    }
    void TearDown() override {
        mHost.reset();
        engine::PrefStore::ResetDefault();
        std::filesystem::remove_all(mRoot);
    }
    engine::TestHost& Start(const std::string& scene) {
        mHost.reset();
        engine::PrefStore::ResetDefault();
        engine::HostOptions o;
        o.dataDir = (mRoot / "data").string();
        o.assets = (mRoot / "assets").string();
        mHost = std::make_unique<engine::TestHost>(o, scene);
        EXPECT_TRUE(mHost->Ok()) << mHost->Error();
        return *mHost;
    }
    SwitchTestPage* Page() const {
        engine::GameObject* go = mHost->Find("Page");
        return go ? go->GetComponent<SwitchTestPage>() : nullptr;
    }
    std::string ActiveScene() const {
        const engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s ? s->Name() : "";
    }
    // Frames until no switch runs, at most `seconds` of game time.
    void RunUntilIdle(float seconds = 6) {
        for (int i = 0; i < int(seconds * 60) && (PBase::IsLoading || LoadingScene::Current()); ++i)
            mHost->Frames(1);
    }

    // Puts data of its own in place of a scene of the copy.
    void WriteScene(const std::string& scene, const std::string& json) const {
        const std::filesystem::path file = mRoot / "assets" / "scenes" / (scene + ".json");
        std::filesystem::remove(file);
        std::ofstream(file) << json;
    }
    // A scene file that parses but names a component no build has.
    void BreakScene(const std::string& scene) const {
        WriteScene(scene,
                   R"({"objects":[{"name":"Page","components":[{"type":"NoSuchComponent"}]}]})");
    }
    void RestoreScene(const std::string& scene) const {
        const std::string name = scene + ".json";
        std::filesystem::path source = std::filesystem::path(PUPPY_ASSET_DIR) / "scenes" / name;
        if (!std::filesystem::exists(source))
            source = std::filesystem::path(SWITCH_TEST_SCENES) / name;
        const std::filesystem::path file = mRoot / "assets" / "scenes" / name;
        std::filesystem::remove(file);
        std::filesystem::create_symlink(source, file);
    }

    std::filesystem::path mRoot;
    std::unique_ptr<engine::TestHost> mHost;
};
