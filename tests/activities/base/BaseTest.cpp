// The activity base on its own: bystanders in their seats, the bystanders' idle, the timer
// panel and the result popup.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "activities/base/CountDownPanel.h"
#include "activities/base/EvalutePopup.h"
#include "activities/base/PMiniAniAI.h"
#include "activities/base/PMiniGame.h"
#include "engine/core/Core.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Assets.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UI.h"
#include "framework/components/SceneComponents.h"
#include "framework/ui/UiServices.h"
#include "game_model/GameManager.h"

namespace {

// A page whose number the test chooses before it is made.
class SeatPage : public PMiniGame {
    ENGINE_COMPONENT(SeatPage, PMiniGame)
public:
    // Static because AddComponent makes the page with no arguments: a test sets the number first,
    // then adds the component, and GetPageNum returns whatever is held here at the time of the
    // call.
    static inline PageNumber sPage = PageNumber::P006;
    PageNumber GetPageNum() const override { return sPage; }
    static void Describe(engine::TypeBuilder<SeatPage>&) {}
};

// Fixture with a world, a throwaway preference folder and a UI root. The tests share process-wide
// state (preferences, the UI camera, the sound hook), so TearDown puts that back.
struct Base : testing::Test {
    engine::World w;
    std::filesystem::path dataDir;
    engine::GameObject* uiRoot = nullptr;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "actbase-XXXXXX").string();
        // mkdtemp overwrites the X's in the string it is given, so tmpl holds the real folder name
        // afterwards and needs a writable buffer.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        engine::PrefStore::SetDataDir(dataDir);
        engine::Assets::SetRoot(PUPPY_ASSET_DIR);
        engine::UICamera::Reset();
        engine::Screen::SetSize(1280, 720);
        // An empty hook takes the sound effects, so playing one does nothing in these tests.
        UiServices::SoundEffectHook = [](const std::string&) {};
        uiRoot = engine::GameObject::Create("UI Root");
        uiRoot->SetLayer(5);
        uiRoot->AddComponent<engine::UIRoot>()->ManualHeight = 720;
        uiRoot->AddComponent<engine::UIPanel>();
        for (const char* anchor : {"Screen_Top", "Screen_Center"}) {
            auto* a = engine::GameObject::Create(anchor, &uiRoot->GetTransform());
            a->SetLayer(5);
        }
        w.Tick(0.016f);
    }
    void TearDown() override {
        engine::UICamera::Reset();
        UiServices::SoundEffectHook = nullptr;
        engine::PrefStore::ResetDefault();
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // cannot be deleted does not break the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    void Run(float seconds, float dt = 0.02f) {
        // The small slack stops a sum that rounding left just under the target from adding one
        // more tick. Run(1, 0.25f) ticks at t = 0, 0.25, 0.5 and 0.75, which is four times.
        for (float t = 0; t < seconds - 1e-4f; t += dt) w.Tick(dt);
    }
};

TEST_F(Base, BystandersTakeTheirSeatsOnlyOnThePagesThatSeatThem) {
    struct Case {
        game_model::PageNumber page;
        bool seats;
    };
    const Case cases[] = {{game_model::PageNumber::P006, true},
                          {game_model::PageNumber::P005, true},
                          {game_model::PageNumber::P003, false},
                          {game_model::PageNumber::None, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.page));
        auto* animals = engine::GameObject::Create("Animals");
        // Twelve keys less 1007 leave eleven placeholders. Each stands at x = key - 1000, so the
        // position check below can be worked out from the bystander's own key.
        for (int key = 1001; key <= 1012; ++key)
            if (key != 1007)  // one seat missing from the scene
                engine::GameObject::Create(std::to_string(key), &animals->GetTransform())
                    ->GetTransform()
                    .SetLocalPosition(engine::Vec3(float(key - 1000), 0, 0));
        game_model::GameManager::Instance().SelectedAniKey = 1004;
        // Must come before AddComponent below, since the page may ask for its number as soon as it
        // exists.
        SeatPage::sPage = c.page;
        // Opened before the page is made, so that the message about the missing seat is caught; a
        // fresh capture per case keeps earlier messages out.
        engine::LogCapture log;
        auto* pageGo = engine::GameObject::Create("Page");
        pageGo->AddComponent<SeatPage>();
        w.Tick(0.016f);
        w.Tick(0.016f);
        int active = 0, seated = 0;
        for (int i = 0; i < animals->GetTransform().ChildCount(); ++i) {
            engine::Transform* t = animals->GetTransform().GetChild(i);
            auto* ani = t->GetGameObject().GetComponent<PMiniAniAI>();
            // A placeholder nobody sat on has no PMiniAniAI. On the pages that seat no one this
            // skips every child, and both counts stay 0.
            if (ani == nullptr) continue;
            ++seated;
            if (t->GetGameObject().ActiveSelf()) ++active;
            EXPECT_EQ(std::to_string(ani->Key()), t->GetGameObject().Name());
            EXPECT_EQ(ani->CurShadowType, game_model::Animal::ShadowType::None);
            // The selected puppy, 1004, still gets its seat but is switched off: eleven seated,
            // ten active.
            EXPECT_EQ(t->GetGameObject().ActiveSelf(), ani->Key() != 1004);
            EXPECT_FLOAT_EQ(t->LocalPosition().x, float(ani->Key() - 1000));
        }
        EXPECT_EQ(seated, c.seats ? 11 : 0);
        EXPECT_EQ(active, c.seats ? 10 : 0);
        // The gap at 1007 is reported just on the pages that look for seats; the others must stay
        // silent about it.
        EXPECT_EQ(log.Contains("no placeholder Animals/1007"), c.seats);
        // Page and placeholders go at once, not at the end of a frame, so the next case does not
        // meet two objects called Animals.
        engine::Object::DestroyImmediate(pageGo);
        engine::Object::DestroyImmediate(animals);
        w.Tick(0.016f);
    }
}

TEST_F(Base, ABystanderDecidesAtWholeSecondsAndSitsAboutHalfTheTime) {
    // A fixed seed makes the random choices, and so the sit count below, the same on each run.
    engine::Random::Seed(7);
    auto* parent = engine::GameObject::Create("Seats");
    std::vector<PMiniAniAI*> puppies;
    // Twenty puppies over twelve keys: i = 12 wraps back to 1001, so 1001 to 1008 appear twice and
    // each key at least once.
    for (int i = 0; i < 20; ++i)
        puppies.push_back(PMiniAniAI::Generate(1001 + i % 12, &parent->GetTransform()));
    for (PMiniAniAI* p : puppies) {
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->FirstDelay(), 6);
        EXPECT_LE(p->FirstDelay(), 11);
        EXPECT_GE(p->Period(), 6);
        EXPECT_LE(p->Period(), 9);
        EXPECT_EQ(p->CurrentAnimationName(), "B_idle");
    }
    PMiniAniAI* p = puppies.front();
    int sits = 0;
    // The decision is called directly with no tick between, so the name read back comes from the
    // choice and not from an animation running out. At even odds 400 calls give about 200 sits
    // with a spread of about 10, so the band of 150 to 250 is wide.
    for (int i = 0; i < 400; ++i) {
        p->WaitForSitDown();
        if (p->CurrentAnimationName() == "B_sit_high") ++sits;
    }
    EXPECT_GT(sits, 150);
    EXPECT_LT(sits, 250);
}

TEST_F(Base, ASitDownEndsBackInTheIdleLoopWithNoHandlerLeft) {
    engine::Random::Seed(3);
    auto* parent = engine::GameObject::Create("Seats");
    PMiniAniAI* p = PMiniAniAI::Generate(1002, &parent->GetTransform());
    // Drops the scheduled decisions, leaving the direct calls below as the ones that start a
    // sit-down.
    p->CancelInvoke();
    w.Tick(0.02f);
    do {
        // Each try starts with no handler of its own left over. The count of one after the loop
        // therefore belongs to the sit-down that ended it.
        p->OnAnimationCompleted.RemoveOwner(p);
        p->WaitForSitDown();
    } while (p->CurrentAnimationName() != "B_sit_high");
    ASSERT_EQ(p->OnAnimationCompleted.Count(), 1u);
    // Four seconds are enough for the whole sit-down; its handler must have removed itself by
    // then, or handlers would pile up with each sit.
    Run(4);
    EXPECT_EQ(p->CurrentAnimationName(), "B_idle");
    EXPECT_TRUE(p->IsPlaying("B_idle"));
    EXPECT_EQ(p->OnAnimationCompleted.Count(), 0u);
}

struct Timer : Base {
    CountDownPanel* panel = nullptr;
    void SetUp() override {
        // The base comes first: the UI root has to stand before the panel is generated.
        Base::SetUp();
        panel = CountDownPanel::Generate();
        ASSERT_NE(panel, nullptr);
        w.Tick(0.01f);
    }
};

TEST_F(Timer, CountsWholeSecondsFromTheEndOfItsSlide) {
    EXPECT_EQ(panel->GetTransform().LocalPosition(), CountDownPanel::kHiddenPos);
    EXPECT_EQ(panel->mCountDownLable->Text(), "0");
    panel->Show();
    // Counting starts once the slide is over, so 3.5 s give two or three counts, depending on how
    // long the slide takes.
    Run(3.5f, 0.01f);
    EXPECT_GE(panel->Duration(), 2);
    EXPECT_LE(panel->Duration(), 3);
    EXPECT_EQ(panel->mCountDownLable->Text(), std::to_string(panel->Duration()));
    // A pause of five seconds costs five counts.
    const int before = panel->Duration();
    panel->Pause = true;
    Run(5, 0.01f);
    EXPECT_EQ(panel->Duration(), before);
    panel->Pause = false;
    Run(2, 0.01f);
    EXPECT_EQ(panel->Duration(), before + 2);
    panel->Hide();
    // Hiding both stops the count and slides the panel back to its hidden place within these two
    // seconds.
    Run(2, 0.01f);
    EXPECT_EQ(panel->Duration(), before + 2);
    EXPECT_EQ(panel->GetTransform().LocalPosition(), CountDownPanel::kHiddenPos);
}

TEST_F(Timer, TheLimitFillsTheIconRaisesOnceAndStops) {
    int over = 0;
    panel->OnTimeOver.Add([&over] { ++over; });
    panel->Show();
    Run(0.6f, 0.01f);
    // Sets the count one short of the limit after the slide has ended, so the next whole second
    // takes it from 119 to 120 without waiting two minutes.
    panel->Duration(119);
    Run(1.05f, 0.01f);
    EXPECT_EQ(panel->Duration(), 120);
    EXPECT_FLOAT_EQ(panel->mFillIcon->FillAmount(), 1);
    EXPECT_EQ(over, 1);
    // Three more seconds would bring three more counts if the panel were still running; neither
    // the count nor the event may move.
    Run(3, 0.01f);
    EXPECT_EQ(panel->Duration(), 120);
    EXPECT_EQ(over, 1);
}

TEST_F(Base, TheResultCupFollowsTheTime) {
    struct Case {
        float time;
        EvalutePopup::Cup cup;
    };
    // Each limit belongs to the better cup: 90 is still gold and 90.5 silver, 120 still silver,
    // 150 still copper, and 151 earns nothing.
    const Case cases[] = {{90, EvalutePopup::Cup::Gold},    {90.5f, EvalutePopup::Cup::Silver},
                          {120, EvalutePopup::Cup::Silver}, {150, EvalutePopup::Cup::Copper},
                          {151, EvalutePopup::Cup::None},   {0, EvalutePopup::Cup::Gold}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(EvalutePopup::CupFor(c.time), c.cup);
        EvalutePopup* popup = EvalutePopup::Generate();
        ASSERT_NE(popup, nullptr);
        w.Tick(0.01f);
        popup->ShowRewardCup(c.time);
        EXPECT_EQ(popup->GoldCup->ActiveSelf(), c.cup == EvalutePopup::Cup::Gold);
        EXPECT_EQ(popup->SilverCup->ActiveSelf(), c.cup == EvalutePopup::Cup::Silver);
        EXPECT_EQ(popup->CopperCup->ActiveSelf(), c.cup == EvalutePopup::Cup::Copper);
        EXPECT_EQ(popup->mPerfectSpr->GetGameObject().ActiveSelf(),
                  c.cup == EvalutePopup::Cup::Gold);
        engine::Object::DestroyImmediate(&popup->GetGameObject());
    }
}

TEST_F(Base, ANewRecordIsMarkedOnlyWhenItBeatsARealOne) {
    struct Case {
        int use, record;
        bool mark;
        int best;  // what the best-time label counts to
    };
    // 80 beats 100, so it is marked and becomes the best. Equalling 100 is no record. A record of
    // 0 means none was set, so 50 is not marked and the best stays 0.
    const Case cases[] = {{80, 100, true, 80}, {100, 100, false, 100}, {50, 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        EvalutePopup* popup = EvalutePopup::Generate();
        w.Tick(0.01f);
        popup->UseTime = c.use;
        popup->RecordTime = c.record;
        popup->ShowRewardCup(float(c.use));
        // Long enough for the popup to finish showing, which the next line insists on before the
        // labels are read.
        Run(1.5f, 0.01f);
        ASSERT_TRUE(popup->IsShown());
        EXPECT_EQ(popup->mNewRecord->GetGameObject().ActiveSelf(), c.mark);
        EXPECT_EQ(popup->mBest->ResultValue, c.best);
        EXPECT_EQ(popup->mDone->ResultValue, c.use);
        engine::Object::DestroyImmediate(&popup->GetGameObject());
    }
}

}  // namespace

// Stands at global scope, where the name SeatPage is still visible because an unnamed namespace
// opens into the scope around it.
ENGINE_REGISTER(SeatPage)
