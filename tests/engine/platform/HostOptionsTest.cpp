/*
 * Feeds argument lists to ParseHostOptions and checks the two sides of its result: either options
 * are set, or they are empty and an error text says why. The first two tests cover accepted input,
 * with values as separate arguments or joined by "=", and the defaults. A table then covers
 * refused input. Nothing is started or opened, so paths and scene names need not exist.
 */
#include <gtest/gtest.h>

#include "engine/platform/HostOptions.h"

using engine::ParseHostOptions;

namespace {

// Each value differs from its default or from its neighbours, so an option stored in the wrong
// field shows up.
TEST(HostOptions, EveryOptionIsRead) {
    const auto r = ParseHostOptions({"--headless",
                                     "--scene",
                                     "Main",
                                     "--data-dir",
                                     "/tmp/d",
                                     "--seed",
                                     "42",
                                     "--fixed-dt",
                                     "0.02",
                                     "--clock",
                                     "2024-05-01 08:30:00",
                                     "--language",
                                     "zh",
                                     "--window",
                                     "640x480",
                                     "--frames",
                                     "10",
                                     "--script",
                                     "s.txt",
                                     "--shots-dir",
                                     "shots",
                                     "--dump-state",
                                     "out.json",
                                     "--assets",
                                     "/a"});
    // A fatal check, because the next line dereferences the optional; on failure the parser's own
    // message is printed.
    ASSERT_TRUE(r.options) << r.error;
    const auto& o = *r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "Main");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_FLOAT_EQ(o.fixedDt, 0.02f);
    EXPECT_EQ(o.clock, "2024-05-01 08:30:00");
    EXPECT_EQ(o.language, "zh");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.frames, 10);
    // Stays unset because --frames was given; the table below shows that the two cannot be
    // combined.
    EXPECT_FALSE(o.seconds);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.shotsDir, "shots");
    EXPECT_EQ(o.dumpState, "out.json");
    EXPECT_EQ(o.assets, "/a");
    EXPECT_FALSE(o.help);
}

TEST(HostOptions, DefaultsAndForms) {
    const auto none = ParseHostOptions(std::vector<std::string>{});
    ASSERT_TRUE(none.options);
    EXPECT_FALSE(none.options->headless);
    EXPECT_EQ(none.options->width, 1280);
    EXPECT_EQ(none.options->height, 720);
    EXPECT_FLOAT_EQ(none.options->fixedDt, 1.0f / 60.0f);

    // The joined form "--seconds=2.5" must read like two separate arguments, and --help is
    // reported as a flag beside the other options instead of ending the parse.
    const auto eq = ParseHostOptions({"--seconds=2.5", "--help"});
    ASSERT_TRUE(eq.options) << eq.error;
    EXPECT_FLOAT_EQ(*eq.options->seconds, 2.5f);
    EXPECT_TRUE(eq.options->help);
}

// The second field is a part of the message, not all of it, so wording around the option or value
// may change freely.
struct BadCase {
    std::vector<std::string> args;
    const char* mentions;
};

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, AreRefusedWithAClearMessage) {
    const auto r = ParseHostOptions(GetParam().args);
    EXPECT_FALSE(r.options);
    EXPECT_NE(r.error.find(GetParam().mentions), std::string::npos) << r.error;
}

// Several rows sit just past an edge. 9223372036854775807 fits a signed 64-bit integer, so it is
// the limit on frames that refuses it. 1e-40 is below the smallest normal float, about 1.18e-38,
// and 0.0001 is an ordinary number but still too small a step. "12x" begins with digits, so the
// whole text has to be consumed.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    ::testing::Values(
        BadCase{{"--bogus"}, "unknown option '--bogus'"},
        BadCase{{"scene"}, "unknown option 'scene'"}, BadCase{{"--scene"}, "--scene needs a value"},
        BadCase{{"--seed", "-3"}, "--seed"}, BadCase{{"--seed", "12x"}, "'12x'"},
        BadCase{{"--fixed-dt", "0"}, "--fixed-dt"}, BadCase{{"--fixed-dt", "abc"}, "--fixed-dt"},
        BadCase{{"--fixed-dt", "1e-40"}, "--fixed-dt"},
        BadCase{{"--fixed-dt", "0.0001"}, "--fixed-dt"},
        BadCase{{"--seconds", "1e30"}, "over the limit"},
        BadCase{{"--frames", "9223372036854775807"}, "over the limit"},
        BadCase{{"--clock", "2024-13-01 08:00:00"}, "--clock"},
        BadCase{{"--clock", "tomorrow"}, "--clock"},
        BadCase{{"--language", "fr"}, "'fr' is not en or zh"},
        BadCase{{"--window", "640"}, "--window"}, BadCase{{"--window", "0x480"}, "--window"},
        BadCase{{"--window", "640x480x2"}, "--window"}, BadCase{{"--seconds", "-1"}, "--seconds"},
        BadCase{{"--frames", "1.5"}, "--frames"},
        BadCase{{"--frames", "3", "--seconds", "1"}, "not both"},
        BadCase{{"--headless=yes"}, "takes no value"}));

}  // namespace
