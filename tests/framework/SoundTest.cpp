/*
 * Runs the sound layer through engine frames and checks what it reports: effect ids, pool entries,
 * log lines, music time and the saved mute flag. The fixture puts one Sound2D on a library object,
 * and the static calls of Common and Sound2D are expected to act on that instance. Time moves only
 * through Frames, so each expected result follows from a frame count. The last tests replace the
 * manager, or the whole world and preference store, to see which state outlives them.
 */
#include "FrameworkFixture.h"
#include "engine/audio/Audio.h"
#include "engine/scene/SceneModule.h"
#include "framework/media/Common.h"
#include "framework/media/Sound2D.h"
#include "framework/util/AutoDestroy.h"
#include "game_model/tables/SoundTemplate.h"

using namespace engine;

namespace fwtest {
namespace {

class SoundTest : public FrameworkTest {
protected:
    void SetUp() override {
        // The base setup comes first so that it is complete before the manager is created.
        FrameworkTest::SetUp();
        mLib = GameObject::Create("_LibraryVantor_");
        mSound = mLib->AddComponent<Sound2D>();
    }
    // Neither pointer owns anything. Once a test destroys the library object or resets the world,
    // both dangle and must not be used again in that test.
    GameObject* mLib = nullptr;
    Sound2D* mSound = nullptr;
};

TEST_F(SoundTest, EveryTableSoundLoads) {
    for (const auto* row : game_model::SoundTemplate::Lis())
        EXPECT_NE(Resources::Load<AudioClip>("Audio/" + row->Name), nullptr) << row->key;
    EXPECT_NE(Resources::Load<AudioClip>("Audio/camera"), nullptr);
}

TEST_F(SoundTest, TimedParticlesCarryAutoDestroyAndGoAfterTheirDelay) {
    GameObject* parent = GameObject::Create("Parent");
    // A delay of 0 means the particles stay: this child gets no AutoDestroy, and it is the control
    // for the timed one.
    ASSERT_NE(Common::ShowParticles("Unlock", parent, 0), nullptr);
    ASSERT_NE(Common::ShowParticles("Unlock", parent, 1.0f), nullptr);
    ASSERT_EQ(parent->Children().size(), 2u);
    // A Ref tests false once its object is destroyed, so it can be checked after the removal,
    // where a raw pointer could not.
    Ref<GameObject> kept(parent->Children()[0].get());
    Ref<GameObject> timed(parent->Children()[1].get());
    EXPECT_EQ(kept->GetComponent<AutoDestroy>(), nullptr);
    ASSERT_NE(timed->GetComponent<AutoDestroy>(), nullptr);
    EXPECT_EQ(timed->GetComponent<AutoDestroy>()->Delay, 1.0f);
    Frames(50, 0.02f);  // 1.0 s: the delay counts from a hundredth after the first frame
    EXPECT_TRUE(timed);
    // 55 frames make 1.1 s, which is past the 1 s delay plus its late start.
    Frames(5, 0.02f);
    EXPECT_FALSE(timed);
    EXPECT_TRUE(kept);
}

TEST_F(SoundTest, PoolKeepsTwoSourcesAndDropsIdleExtras) {
    const int a = Common::PlaySoundEffect("Common:button");
    const int b = Common::PlaySoundEffect("Common:Click001");
    const int c = Common::PlaySoundEffect("Common:Hit001");
    // The ids are consecutive from 1025, so another effect played earlier in this test would shift
    // each expected number.
    EXPECT_EQ(a, 1025);
    EXPECT_EQ(b, 1026);
    EXPECT_EQ(c, 1027);
    ASSERT_EQ(mSound->Effects().size(), 3u);
    EXPECT_TRUE(mSound->Effects().at(a).IsInPool);
    EXPECT_TRUE(mSound->Effects().at(b).IsInPool);
    EXPECT_FALSE(mSound->Effects().at(c).IsInPool);
    EXPECT_TRUE(Common::IsPlaySoundEffect("Common:button"));

    // The clips are well under 2 s; the once-a-second check then drops the third source.
    Frames(150);
    // 150 frames at 60 a second are 2.5 s, enough for the clips to end and for a check to follow.
    EXPECT_EQ(mSound->Effects().size(), 2u);
    EXPECT_EQ(mLib->GetComponents<AudioSource>().size(), 3u);  // music + the two pooled
    EXPECT_FALSE(Common::IsPlaySoundEffect("Common:Hit001"));

    // A stopped pooled effect keeps its entry; its next reuse takes a new id.
    Common::StopSoundEffect(a);
    EXPECT_FALSE(Sound2D::IsPlaying(a));
    EXPECT_EQ(mSound->Effects().size(), 2u);
    Frames(10);
    const int d = Common::PlaySoundEffect("Common:Win");
    // The size stays 2 because the new sound takes over a pooled entry. The fresh id keeps a
    // holder of the old one from controlling the new sound.
    EXPECT_EQ(d, 1028);
    EXPECT_EQ(mSound->Effects().size(), 2u);
}

TEST_F(SoundTest, MissingKeyLogsAndPlaysNothing) {
    LogCapture log;
    // -1 is the id for nothing played, and no entry may be left behind for it.
    EXPECT_EQ(Common::PlaySoundEffect("Common:popup"), -1);
    EXPECT_TRUE(log.Contains("not found SoundEffect key:Common:popup"));
    EXPECT_TRUE(mSound->Effects().empty());
    EXPECT_FALSE(Common::IsPlaySoundEffect("Common:popup"));
    Common::PlaySoundEffectOneShot("Main:002");
    EXPECT_TRUE(log.Contains("not found SoundEffect key:Main:002"));
}

TEST_F(SoundTest, IntervalGateRefusesWithoutMovingTheWindow) {
    int played = 0;
    for (int i = 0; i < 12; ++i) {
        // Three frames are 0.05 s, below the interval of 0.06, and four are 0.067 s. If a refused
        // call moved the window, each call would come one frame after the last and only the first
        // would play.
        if (Common::PlaySoundEffectByInterval("Common:Hit001", 0.06f) != -1) ++played;
        Frames(1);
    }
    // At 60 frames a second: frames 0, 4 and 8.
    EXPECT_EQ(played, 3);
}

TEST_F(SoundTest, BackgroundMusicIsNotRestartedForTheSamePath) {
    Sound2D::PlayBackgroundMusic("Audio/Bg001", 1);
    ASSERT_TRUE(mSound->MusicSource()->IsPlaying());
    // The tune must have moved on from its start, or a restart would leave the same time and go
    // unnoticed.
    Frames(30);
    const float t = mSound->MusicSource()->Time();
    Sound2D::PlayBackgroundMusic("Audio/Bg001", 1);
    EXPECT_EQ(mSound->MusicSource()->Time(), t);
    LogCapture log;
    Sound2D::PlayBackgroundMusic("Audio/NoSuchTune", 1);
    EXPECT_TRUE(log.Contains("Sound2D: not found audio clip Audio/NoSuchTune"));
    // A failed load must leave the remembered name alone, since it tells which tune is current.
    EXPECT_EQ(Sound2D::LastPlayingBgMusicName(), "Audio/Bg001");
}

TEST_F(SoundTest, ANewManagerStartsTheTuneTheOldOneWasPlaying) {
    Sound2D::PlayBackgroundMusic("Audio/Bg001", 1);
    Object::DestroyImmediate(mLib);
    auto* next = GameObject::Create("_LibraryVantor_")->AddComponent<Sound2D>();
    // The same path is skipped while its tune plays, but that must not hold for a new manager that
    // has played nothing yet.
    Sound2D::PlayBackgroundMusic("Audio/Bg001", 1);
    ASSERT_NE(next->MusicSource(), nullptr);
    EXPECT_TRUE(next->MusicSource()->IsPlaying());
}

TEST_F(SoundTest, MuteIsSavedAndSurvivesANewProcess) {
    bool raised = false;
    Sound2D::OnMuteCallback.Add([&](bool m) { raised = m; }, this);
    Sound2D::SetMute(true);
    // The handler refers to a local variable, so it is removed before that variable goes out of
    // scope.
    Sound2D::OnMuteCallback.RemoveOwner(this);
    EXPECT_TRUE(raised);
    EXPECT_EQ(AudioListener::Volume(), 0);
    // A new process: the store is reopened from its file and a new manager starts silent.
    mWorld.reset();
    PrefStore::ResetDefault();
    PrefStore::SetDataDir(mDir / "data");
    // Volume is put back to 1 so that the 0 checked below can only come from the new manager
    // reading the saved flag.
    AudioListener::SetVolume(1);
    mWorld = std::make_unique<World>();
    EXPECT_EQ(PrefStore::Default().GetInt("isSound2DMute"), 1);
    GameObject::Create("_LibraryVantor_")->AddComponent<Sound2D>();
    EXPECT_TRUE(Sound2D::Mute());
    EXPECT_EQ(AudioListener::Volume(), 0);
    Sound2D::SetMute(false);
    EXPECT_EQ(AudioListener::Volume(), 1);
}

}  // namespace
}  // namespace fwtest
