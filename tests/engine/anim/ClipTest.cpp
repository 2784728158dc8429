/*
 * Checks keyframe curves and the animation clips built from them. Curves are evaluated at and
 * between their keys and outside their range, then a clip is read from compact JSON and its
 * curves, events and length are compared with the text. The last test feeds in bad JSON and
 * expects an exception that names the clip, the entry and the reason.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Anim.h"

using namespace engine;
using nlohmann::json;

namespace {

TEST(Curve, LinearSmoothAndExplicitTangents) {
    const auto linear = AnimationCurve::Linear({{0, 0}, {1, 2}, {2, 0}});
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(linear.Evaluate(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(-1), 0.0f) << "held before the first key";
    EXPECT_FLOAT_EQ(linear.Evaluate(5), 0.0f) << "and after the last";

    // Only time and value are given, so the tangents are worked out from the keys. At 0.25 the end
    // value adds 0.15625 * 1 and the end slope adds -0.046875 * 1.5, which gives 0.0859375.
    const auto smooth = AnimationCurve::Smooth({{0, 0}, {1, 1}, {2, 3}});
    EXPECT_FLOAT_EQ(smooth.Evaluate(1), 1.0f) << "through the keys";
    EXPECT_NEAR(smooth.Evaluate(0.01f), 0.0f, 1e-3f) << "level at the start";
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.0859375f, 1e-4f);  // flat start, slope 1.5 at the key
    // Slope at the middle key is the neighbours' (3 - 0) / 2: no kink.
    EXPECT_NEAR((smooth.Evaluate(1.001f) - smooth.Evaluate(0.999f)) / 0.002f, 1.5f, 1e-2f);

    // The fourth number of a key is the slope leaving it. Midway the value is 0.5 * 1 + 0.125 * 4
    // = 1.0, where level tangents would give 0.5.
    const AnimationCurve hermite({{0, 0, 0, 4}, {1, 1, 0, 0}});
    EXPECT_NEAR(hermite.Evaluate(0.5f), 1.0f, 1e-5f) << "a steep start overshoots midway";
}

TEST(Clip, FromJsonReadsTheCompactFormat) {
    const auto clip = AnimationClip::FromJson(json::parse(R"({
        "wrapMode": "Loop", "frameRate": 24,
        "curves": [
          {"path": "Body/Head", "property": "localEulerAngles.z", "smooth": true,
           "keys": [[0, 0], [0.5, 15], [1, 0]]},
          {"property": "material._Color.a", "keys": [[0, 1, 0, 0], [0.8, 0, 0, 0]]}
        ],
        "events": [{"time": 1.2, "function": "Bark"}, {"time": 0.5, "function": "OnStep", "string": "left"}]
    })"),
                                              "Wag");
    EXPECT_EQ(clip->Name(), "Wag");
    EXPECT_EQ(clip->GetWrapMode(), WrapMode::Loop);
    EXPECT_FLOAT_EQ(clip->FrameRate(), 24);
    // The curves end at 1.0 and 0.8, so the event at 1.2 sets the length.
    EXPECT_FLOAT_EQ(clip->Length(), 1.2f) << "the last key or event";
    ASSERT_EQ(clip->Curves().size(), 2u);
    EXPECT_EQ(clip->Curves()[0].path, "Body/Head");
    EXPECT_FLOAT_EQ(clip->Curves()[0].curve.Evaluate(0.5f), 15);
    ASSERT_EQ(clip->Events().size(), 2u);
    // The JSON lists the event at 1.2 first, so index 0 holds "OnStep" only if the events are
    // sorted by time.
    EXPECT_EQ(clip->Events()[0].function, "OnStep") << "events in time order";
    EXPECT_EQ(clip->Events()[0].stringParameter, "left");
}

TEST(Clip, MalformedJsonIsRejectedWithWhereAndWhy) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages are matched as substrings, so a row may give only the part that matters. Misspelt
    // names such as "lenght" are there on purpose: an unknown field has to be an error, not
    // something silently ignored.
    const Case cases[] = {
        {R"([1, 2])", "root: expected an object"},
        {R"({"lenght": 1})", "lenght: unknown field"},
        {R"({"wrapMode": "Forever"})", "wrapMode: expected one of"},
        {R"({"curves": [{"property": "localPositon.x", "keys": [[0, 1]]}]})",
         "curves[0].property: unknown property 'localPositon.x'"},
        {R"({"curves": [{"keys": [[0, 1]]}]})", "curves[0]: missing property"},
        {R"({"curves": [{"property": "localScale.y", "keys": [[0, 1], [0, 2]]}]})",
         "curves[0].keys[1]: times must increase"},
        {R"({"curves": [{"property": "localScale.y", "keys": [[0, 1, 2]]}]})",
         "curves[0].keys[0]: expected [time, value]"},
        {R"({"curves": [{"property": "localScale.y", "keys": [[0, 1], [1, 1, 0, 0]]}]})",
         "all have tangents or none"},
        {R"({"curves": [{"property": "localScale.y", "keys": [[0, "big"]]}]})",
         "expected a number"},
        {R"({"events": [{"time": 1}]})", "events[0]: missing function name"},
        {R"({"events": [{"time": -1, "function": "F"}]})", "negative time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            AnimationClip::FromJson(json::parse(c.text), "Bad");
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("clip 'Bad': "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
