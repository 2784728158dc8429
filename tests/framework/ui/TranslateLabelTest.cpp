// Labels marked with a text number show that text in the game language, through the same
// template data the pages are built from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneModule.h"
#include "framework/ui/MyWudgeTranslateLabel.h"
#include "game_model/GameManager.h"

using namespace engine;
using game_model::GAME_LANGUAGE;
using game_model::GameManager;

namespace {

struct TranslateLabel : fwui_test::UiFixture {
    void TearDown() override {
        GameManager::Instance().mGameLanguage = GAME_LANGUAGE::ENGLISH;
        UiFixture::TearDown();
    }
    // A label with its scene text and, before or after it, the translating component.
    GameObject* Build(int id, bool translatorFirst, bool withLabel = true) {
        nlohmann::json label = {{"type", "UILabel"}, {"settings", {{"Text", "Scene text"}}}};
        nlohmann::json translator = {{"type", "MyWudgeTranslateLabel"},
                                     {"settings", {{"LocalLanguageID", id}}}};
        nlohmann::json components = nlohmann::json::array();
        if (translatorFirst) components.push_back(translator);
        if (withLabel) components.push_back(label);
        if (!translatorFirst) components.push_back(translator);
        const nlohmann::json data = {
            {"objects", {{{"name", "Title"}, {"layer", "UI"}, {"components", components}}}}};
        const auto tmpl = Template::Parse(data, "UI/Test/Title.json");
        EXPECT_NE(tmpl, nullptr);
        return tmpl ? Instantiate(*tmpl, &RootObject()->GetTransform()) : nullptr;
    }
};

TEST_F(TranslateLabel, ShowsTheTextOfItsNumberInTheGameLanguage) {
    struct Case {
        GAME_LANGUAGE language;
        int id;
        const char* text;
        bool warned;
    };
    const Case cases[] = {
        {GAME_LANGUAGE::ENGLISH, 1036, "Achievement", false},
        {GAME_LANGUAGE::CHINESE, 1036, "成就", false},
        {GAME_LANGUAGE::ENGLISH, 1011, "Saved to album successfully!!", false},
        {GAME_LANGUAGE::CHINESE, 1065, "移除横幅广告观看视频({0}/{1})次", false},
        // A number the table lacks empties the label and says so; 0 keeps the scene's text.
        {GAME_LANGUAGE::ENGLISH, 1065, "", true},
        {GAME_LANGUAGE::ENGLISH, 0, "Scene text", false},
        {GAME_LANGUAGE::CHINESE, 0, "Scene text", false},
    };
    for (const Case& c : cases) {
        for (const bool first : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << int(c.language) << " " << c.id << " first " << first);
            GameManager::Instance().mGameLanguage = c.language;
            LogCapture log;
            GameObject* go = Build(c.id, first);
            ASSERT_NE(go, nullptr);
            ASSERT_NE(go->GetComponent<MyWudgeTranslateLabel>(), nullptr);
            EXPECT_EQ(go->GetComponent<MyWudgeTranslateLabel>()->LocalLanguageID, c.id);
            EXPECT_EQ(go->GetComponent<UILabel>()->Text(), c.text);
            EXPECT_EQ(log.Contains(LogLevel::Warning, "找不到语言ID：1065"), c.warned);
            Object::DestroyImmediate(go);
        }
    }
}

// It acts once, at its wake-up: an object woken later gets the text then, and a text set
// afterwards stays. An object without a label is left alone.
TEST_F(TranslateLabel, ActsOnceWhenItWakes) {
    GameManager::Instance().mGameLanguage = GAME_LANGUAGE::CHINESE;
    RootObject()->SetActive(false);
    GameObject* go = Build(1033, false);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<UILabel>()->Text(), "Scene text");
    RootObject()->SetActive(true);
    EXPECT_EQ(go->GetComponent<UILabel>()->Text(), "商店");
    go->GetComponent<UILabel>()->SetText("3");
    go->SetActive(false);
    go->SetActive(true);
    w.Tick(0.02f);
    EXPECT_EQ(go->GetComponent<UILabel>()->Text(), "3");

    GameObject* bare = Build(1033, true, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetComponent<UILabel>(), nullptr);
}

}  // namespace
