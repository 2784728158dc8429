/*
 * Tests how Resources turns a path into a shared asset: which paths it accepts, when it runs a
 * loader, and what UnloadUnusedAssets frees. The fixture registers a Clip loader that counts its
 * runs, so a test tells a cache hit from a fresh load by whether the counter moved. Sound starts
 * without a loader, which lets one test see that failure before it registers its own. Weak
 * pointers watch cached entries without keeping them alive.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/SceneFixture.h"

using namespace engine;

namespace {

struct Clip {
    std::string path;
};
struct Sound {
    std::string path;
};

class ResourcesCache : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The loader captures the fixture, so TearDown has to unregister it before the fixture is
        // destroyed.
        Resources::RegisterLoader<Clip>([this](std::string_view p) -> std::shared_ptr<Clip> {
            ++clipLoads;
            if (p == "Missing") return nullptr;
            return std::make_shared<Clip>(Clip{std::string(p)});
        });
    }
    void TearDown() override {
        Resources::UnregisterLoader<Clip>();
        // The Sound loader holds references to locals of the test that adds it, so it must not
        // outlive that test, even when an assertion ends the test early.
        Resources::UnregisterLoader<Sound>();
        SceneFixture::TearDown();
    }
    int clipLoads = 0;
};

TEST_F(ResourcesCache, PathsThatLeaveTheFolderAreRejected) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the length of each literal: "a\0b"sv has three characters, while a plain
    // C string would end at the zero and test the harmless path "a".
    for (std::string_view bad : {"../secret"sv, "/etc/passwd"sv, "Props/../../x"sv, "a\0b"sv, ""sv,
                                 "a//b"sv, "..\\x"sv, "Props/.."sv}) {
        SCOPED_TRACE(std::string(bad));
        log.Clear();
        EXPECT_EQ(Resources::LoadTemplate(bad), nullptr);
        EXPECT_EQ(Resources::Load<Clip>(bad), nullptr);
        EXPECT_EQ(Instantiate(bad), nullptr);
        EXPECT_FALSE(Resources::Exists(bad));
        EXPECT_TRUE(Resources::PathOf(bad, ".json").empty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "rejected"));
    }
    // The bad paths were turned away before the loader ran, not by the loader failing.
    EXPECT_EQ(clipLoads, 0);
    EXPECT_TRUE(Resources::Exists("Props/Box"));
    EXPECT_FALSE(Resources::Exists("Props/Box", ".png"));
    EXPECT_EQ(Resources::PathOf("Props/Box", ".json"),
              std::filesystem::path(PUPPY_SCENE_TEST_DATA) / "resources/Props/Box.json");
}

TEST_F(ResourcesCache, LoadsOncePerTypeAndPath) {
    auto a = Resources::Load<Clip>("Audio/Bark");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->path, "Audio/Bark");
    EXPECT_EQ(Resources::Load<Clip>("Audio/Bark"), a);
    EXPECT_EQ(clipLoads, 1);

    // No loader for the type: null and an error, whatever is cached for other types.
    EXPECT_EQ(Resources::Load<Sound>("Audio/Bark"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no loader"));
    int soundLoads = 0;
    Resources::RegisterLoader<Sound>([&](std::string_view p) {
        ++soundLoads;
        return std::make_shared<Sound>(Sound{std::string(p) + "!"});
    });
    EXPECT_EQ(Resources::Load<Sound>("Audio/Bark")->path, "Audio/Bark!");
    EXPECT_EQ(soundLoads, 1);

    // A failed load is not remembered, so the asset may appear later.
    EXPECT_EQ(Resources::Load<Clip>("Missing"), nullptr);
    EXPECT_EQ(Resources::Load<Clip>("Missing"), nullptr);
    // One run for Audio/Bark plus two for Missing.
    EXPECT_EQ(clipLoads, 3);
}

TEST_F(ResourcesCache, UnloadUnusedDropsOnlyWhatNothingHolds) {
    auto held = Resources::Load<Clip>("Held");
    // The returned shared_ptr is a temporary that dies at the end of this statement, which leaves
    // the cache as the holder.
    std::weak_ptr<Clip> dropped = Resources::Load<Clip>("Dropped");
    EXPECT_FALSE(dropped.expired());  // the cache keeps it
    Resources::UnloadUnusedAssets();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(Resources::Load<Clip>("Held"), held);
    // One run each for Held and Dropped; the second request for Held came from the cache.
    EXPECT_EQ(clipLoads, 2);
    Resources::Load<Clip>("Dropped");
    EXPECT_EQ(clipLoads, 3);
}

TEST_F(ResourcesCache, ObjectsBuiltFromATemplateKeepItLoaded) {
    std::weak_ptr<const Template> tmpl = Resources::LoadTemplate("Props/Box");
    GameObject* box = Instantiate("Props/Box");
    ASSERT_NE(box, nullptr);
    std::weak_ptr<const Template> holder = Resources::LoadTemplate("Props/Holder");
    Resources::UnloadUnusedAssets();
    EXPECT_FALSE(tmpl.expired());
    EXPECT_TRUE(holder.expired());
    EXPECT_EQ(Resources::LoadTemplate("Props/Box"), tmpl.lock());

    // The tick lets the destruction go through, so the box no longer holds its template when the
    // unload runs.
    Object::Destroy(box);
    world.Tick(0.02f);
    Resources::UnloadUnusedAssets();
    EXPECT_TRUE(tmpl.expired());
}

}  // namespace
