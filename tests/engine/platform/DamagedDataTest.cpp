// Damaged and hostile copies of the game's data files, made here, run through the loaders
// that read them: each must end in an error that names the file and the key, quickly, and
// build nothing.
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reserving the exact final length first means the longest inputs, 100000 brackets a side, are
// built without regrowing the string. With n at zero the result is empty.
std::string Repeat(std::string_view part, size_t n) {
    std::string out;
    out.reserve(part.size() * n);
    for (size_t i = 0; i < n; ++i) out += part;
    return out;
}

// An object tree `levels` deep: {"name":"n","children":[{...}]}.
std::string DeepTree(size_t levels) {
    // Each level opens one object and one array, and gets one "]}" back; the last "]}" closes the
    // root list and the document. DeepTree(1) gives {"objects": [{"name": "n", "children": []}]}.
    // The text stays well formed at any depth, so a refusal can only be about the nesting.
    return R"({"objects": [)" + Repeat(R"({"name": "n", "children": [)", levels) +
           Repeat("]}", levels) + "]}";
}

// The comma goes before each entry but the first, so the list stays valid JSON. The tree is flat
// and each object is tiny, which leaves the number of roots as the one thing wrong.
std::string Roots(size_t n) {
    std::string list;
    for (size_t i = 0; i < n; ++i) list += std::string(i ? "," : "") + R"({"name": "r"})";
    return R"({"objects": [)" + list + "]}";
}

// Each voice is a plain two-note part, so nothing but their number can be refused.
std::string Voices(size_t n) {
    std::string list;
    for (size_t i = 0; i < n; ++i) list += std::string(i ? "," : "") + R"({"notes": "C4 E4"})";
    return R"({"loop": {"tempo": 120, "voices": [)" + list + "]}}";
}

// Joins copies of one JSON value with commas and leaves the brackets to the caller, which lets the
// same helper fill a sprite list, a draw list or a texture's shapes.
std::string Shapes(size_t n, std::string_view shape) {
    std::string list;
    for (size_t i = 0; i < n; ++i) list += std::string(i ? "," : "") + std::string(shape);
    return list;
}

// The value decides two things: where FileOf puts the damaged file and which call LoadNothing
// makes. A new loader needs a case in LoadNothing, and a look at the folder and extension FileOf
// would give it.
enum class Loader { Template, Scene, SceneAsync, Atlas, Texture, Audio };

// One row of the table. The content is a function, so most of the large texts are built only when
// their own case runs, not when the table is registered.
struct DamagedCase {
    const char* label;
    Loader loader;
    const char* resource;                  // resource path, or the scene name
    std::function<std::string()> content;  // empty: a FIFO in the file's place
    std::vector<const char*> says;         // each must appear in one logged error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamagedCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.label;
}

// Gives each case a fresh asset folder on disk and points the engine's asset root at it, so the
// loaders run their real file path. The console log is off meanwhile, because errors are the
// expected result.
class DamagedDataTest : public ::testing::TestWithParam<DamagedCase> {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's in place, so the template has to be a
        // writable string, and it holds the real folder only after the call.
        std::string tmpl = (fs::temp_directory_path() / "damaged-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        mRoot = tmpl;
        fs::create_directories(mRoot / "scenes");
        // Only the folders are made here. The test body puts the file or the FIFO inside, and both
        // would fail if the parent folder were missing.
        fs::create_directories(mRoot / "resources" / "Bad");
        Log::SetConsole(false);
        Assets::SetRoot(mRoot);
    }
    void TearDown() override {
        Log::SetConsole(true);
        Resources::DropAll();
        std::error_code ec;
        // The overload with an error code does not throw when a file cannot be removed, so a
        // failed clean-up does not turn into a test failure.
        fs::remove_all(mRoot, ec);
    }

    fs::path FileOf(const DamagedCase& c) const {
        const bool scene = c.loader == Loader::Scene || c.loader == Loader::SceneAsync;
        // A texture can be a JSON description or a picture. A texture case with content is the
        // description, so Bad/NoCentre becomes NoCentre.json; one without content stands in for
        // the picture, so Bad/PictureFifo becomes PictureFifo.png. The other loaders get .json
        // either way.
        const char* ext = c.loader == Loader::Texture && !c.content ? ".png" : ".json";
        return scene ? mRoot / "scenes" / (std::string(c.resource) + ".json")
                     : mRoot / "resources" / (std::string(c.resource) + ext);
    }

    // True when the loader built nothing.
    static bool LoadNothing(const DamagedCase& c) {
        // There is no default branch, so a compiler that warns about unhandled enum values can
        // point out a loader added without a case here.
        switch (c.loader) {
            case Loader::Template:
                return Resources::LoadTemplate(c.resource) == nullptr;
            case Loader::Scene:
                return SceneManager::LoadSceneNow(c.resource, LoadSceneMode::Single) == nullptr;
            case Loader::SceneAsync: {
                // The other loaders give their answer in the return value. This one hands back an
                // operation, so the result has to be waited for and then looked up.
                auto op = SceneManager::LoadSceneAsync(c.resource, LoadSceneMode::Single);
                // The file is read on a worker: frames go on until it is done or refused.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                while (!op->IsDone() && std::chrono::steady_clock::now() < until) {
                    // The tick goes to the current world, so the test body must have its World
                    // alive before it calls this function.
                    World::Current().Tick(1.0f / 60);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                // Being done is not enough, since a load that succeeded is done too; the scene
                // must also be absent by name. An operation still running at the deadline gives
                // false and fails the test.
                return op->IsDone() && SceneManager::GetSceneByName(c.resource) == nullptr;
            }
            case Loader::Atlas:
                return UIAtlas::Load(c.resource) == nullptr;
            case Loader::Texture:
                return Resources::Load<Texture>(c.resource) == nullptr;
            case Loader::Audio:
                return Resources::Load<AudioClip>(c.resource) == nullptr;
        }
        // Reached only with a value outside the enum; false makes such a case fail instead of
        // passing unnoticed.
        return false;
    }

    fs::path mRoot;
};

TEST_P(DamagedDataTest, EndsInAnErrorNamingFileAndKeyQuickly) {
    const DamagedCase& c = GetParam();
    const fs::path file = FileOf(c);
    if (c.content) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and closed before a loader opens the file.
        std::ofstream(file, std::ios::binary) << c.content();
    } else {
        // Opening a FIFO for reading normally blocks until someone opens it for writing, and
        // nobody does here. A loader therefore has to look at the kind of file before it reads.
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    }
    World world;
    // The capture starts before the load, so it holds the lines the loader logs. The clock starts
    // after the file is written, so building a large input does not count as loading time.
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(LoadNothing(c));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A hang guard, not a speed figure: these took many minutes or never ended, and a
    // sanitizer build on a busy machine may take tens of seconds for the bounded work.
    EXPECT_LT(seconds, 120.0);

    // The fragments of a case must all stand in the same error line. A file name in one error and
    // the key in another do not count, because a reader of the log needs them together.
    bool found = false;
    std::string errors;
    for (const auto& line : log.Lines()) {
        if (line.level != LogLevel::Error) continue;
        // Collected only for the failure message, so a mismatch shows what the loader did say.
        errors += line.text + "\n";
        bool all = true;
        for (const char* s : c.says) all = all && line.text.find(s) != std::string::npos;
        found = found || all;
    }
    EXPECT_TRUE(found) << "errors logged:\n" << errors;
}

// Speed holds 100000 arrays, one inside the other, while the object tree around it is shallow. The
// nesting is thus in a setting's value and not in the children, and the error has to name that
// key.
const std::string kDeepValue =
    R"({"objects": [{"name": "a", "components": [{"type": "Nothing", "settings": {"Speed": )" +
    Repeat("[", 100000) + Repeat("]", 100000) + "}}]}]}";

// The expected fragments quote the loaders' limits, so changing a limit means changing its row.
// Sizes are picked to trip one limit and not another: DeepTree(110) nests 2 + 2 * 110 = 222 JSON
// levels, under 256, so the object limit of 100 is the one reported, while DeepTree(20000) goes
// past 256. Rows with nullptr as content get a FIFO.
INSTANTIATE_TEST_SUITE_P(
    Corpus, DamagedDataTest,
    ::testing::Values(
        DamagedCase{"TreeNestedPastTheJsonLimit",
                    Loader::Template,
                    "Bad/DeepTree",
                    [] { return DeepTree(20000); },
                    {"resources/Bad/DeepTree.json", "key 'children'", "deeper than 256"}},
        DamagedCase{"TreeNestedPastTheObjectLimit",
                    Loader::Template,
                    "Bad/TallTree",
                    [] { return DeepTree(110); },
                    {"resources/Bad/TallTree.json", "key 'children'", "deeper than 100"}},
        DamagedCase{"SettingValueNestedDeep",
                    Loader::Template,
                    "Bad/DeepValue",
                    [] { return kDeepValue; },
                    {"resources/Bad/DeepValue.json", "key 'Speed'", "deeper than 256"}},
        DamagedCase{"SettingOutOfRange",
                    Loader::Template,
                    "Bad/Huge",
                    [] {
                        // 1e999 is correct JSON grammar but beyond the largest double, about
                        // 1.8e308. The error must quote it as written, since a converted value
                        // would no longer show what the file said.
                        return std::string(
                            R"({"objects": [{"name": "a", "components": [{"type": "Nothing", )"
                            R"("settings": {"Speed": 1e999}}]}]})");
                    },
                    {"resources/Bad/Huge.json", "key 'Speed'", "1e999"}},
        DamagedCase{"TemplateIsAFifo",
                    Loader::Template,
                    "Bad/Fifo",
                    nullptr,
                    {"resources/Bad/Fifo.json", "not a regular file"}},
        DamagedCase{
            "SceneOutOfRange",
            Loader::Scene,
            "Huge",
            [] {
                // The same number inside a vector: the message names the key of the whole array,
                // position, not the element.
                return std::string(
                    R"({"objects": [{"name": "a", "transform": {"position": [0, 1e999, 0]}}]})");
            },
            {"scenes/Huge.json", "key 'position'", "1e999"}},
        DamagedCase{"SceneOfTwentyThousandRoots",
                    Loader::Scene,
                    "Crowd",
                    [] { return Roots(20000); },
                    {"scenes/Crowd.json", "key 'objects'", "20000 root objects"}},
        DamagedCase{"SceneOutOfRangeInTheBackground",
                    Loader::SceneAsync,
                    "HugeLater",
                    [] { return std::string(R"({"objects": [{"name": "a", "layer": -1e999}]})"); },
                    {"scenes/HugeLater.json", "key 'layer'", "1e999"}},
        DamagedCase{"AtlasSizeOverflowsAnInt",
                    Loader::Atlas,
                    "Bad/BigAtlas",
                    [] {
                        // 2147483647 is the largest 32-bit int, so adding even one pixel of
                        // padding or multiplying the two sides would overflow int arithmetic.
                        return std::string(
                            R"({"sprites": [{"name": "big", "size": [2147483647, 2147483647]}]})");
                    },
                    {"resources/Bad/BigAtlas.json", "sprite 'big', key 'size'"}},
        DamagedCase{"AtlasSpritesOverflowTheAtlas",
                    Loader::Atlas,
                    "Bad/Full",
                    [] {
                        // Eight sprites of 4000 by 4000 make 128 million pixels. The size is
                        // refused for the sum of them, with the words "do not fit".
                        return R"({"sprites": [)" +
                               Shapes(8, R"({"name": "s", "size": [4000, 4000]})") + "]}";
                    },
                    {"resources/Bad/Full.json", "key 'size'", "do not fit"}},
        DamagedCase{
            "AtlasBoxOfHugeSize",
            Loader::Atlas,
            "Bad/Box",
            [] {
                // The sprite is only 8 by 8, so its own size gives no cause for refusal; the box
                // drawn in it does. The message has to reach down to the entry, draw[0].box.
                return std::string(
                    R"({"sprites": [{"name": "b", "size": [8, 8], "draw": [{"shape": "rect", )"
                    R"("box": [0, 0, 2000000000, 2000000000]}]}]})");
            },
            {"resources/Bad/Box.json", "sprite 'b', key 'draw[0].box'"}},
        DamagedCase{"AtlasOfThousandsOfShapes",
                    Loader::Atlas,
                    "Bad/Busy",
                    [] {
                        // The count and the area matter together: if each circle covered the 2048
                        // by 2048 sprite, 5000 of them would come to about 21 billion pixel
                        // writes.
                        return R"({"sprites": [{"name": "busy", "size": [2048, 2048], "draw": [)" +
                               Shapes(5000, R"({"shape": "circle"})") + "]}]}";
                    },
                    {"resources/Bad/Busy.json", "sprite 'busy'", "draws more than"}},
        DamagedCase{"AtlasIsAFifo",
                    Loader::Atlas,
                    "Bad/AtlasFifo",
                    nullptr,
                    {"resources/Bad/AtlasFifo.json", "not a regular file"}},
        DamagedCase{"TextureCentreEmpty",
                    Loader::Texture,
                    "Bad/NoCentre",
                    [] {
                        // The key is present and is an array, so a check for presence or type
                        // alone would pass; the length has to be checked before an element is
                        // read.
                        return std::string(
                            R"({"shapes": [{"type": "circle", "center": [], "radius": 4}]})");
                    },
                    {"resources/Bad/NoCentre.json", "key 'shapes[0].center'"}},
        DamagedCase{"TextureCentreOfOneNumber",
                    Loader::Texture,
                    "Bad/HalfCentre",
                    [] {
                        // The faulty shape comes second, so the index in the message, shapes[1],
                        // shows that the loader counts entries from zero and names the right one.
                        return std::string(
                            R"({"shapes": [{"type": "rect"}, {"type": "circle", "center": [5]}]})");
                    },
                    {"resources/Bad/HalfCentre.json", "key 'shapes[1].center'"}},
        DamagedCase{"TextureRectOfTooFewNumbers",
                    Loader::Texture,
                    "Bad/ShortRect",
                    [] { return std::string(R"({"shapes": [{"type": "rect", "rect": [1, 2]}]})"); },
                    {"resources/Bad/ShortRect.json", "key 'shapes[0].rect'"}},
        DamagedCase{"TextureOfThousandsOfShapes",
                    Loader::Texture,
                    "Bad/Crowded",
                    [] {
                        // Up to 4096 * 4096 * 3000, about 50 billion pixels. The expected key
                        // stops at "shapes[" so the test does not fix which shape crosses the
                        // limit.
                        return R"({"width": 4096, "height": 4096, "shapes": [)" +
                               Shapes(3000, R"({"type": "circle"})") + "]}";
                    },
                    {"resources/Bad/Crowded.json", "key 'shapes[", "draw more than"}},
        DamagedCase{"TexturePictureIsAFifo",
                    Loader::Texture,
                    "Bad/PictureFifo",
                    nullptr,
                    {"resources/Bad/PictureFifo.png", "not a regular file"}},
        DamagedCase{"SoundOfAHundredThousandVoices",
                    Loader::Audio,
                    "Bad/Choir",
                    [] { return Voices(100000); },
                    {"resources/Bad/Choir.json", "loop.voices", "over the limit of 16"}},
        DamagedCase{"SoundIsAFifo",
                    Loader::Audio,
                    "Bad/SoundFifo",
                    nullptr,
                    {"resources/Bad/SoundFifo.json", "not a regular file"}}),
    [](const ::testing::TestParamInfo<DamagedCase>& p) { return std::string(p.param.label); });

// Sizes the game's own art uses still load: the limits sit well past them.
TEST(DamagedDataLimits, TheGamesOwnDataStillLoads) {
    // Here the asset root is the game's real folder, given by the build as a macro, and nothing is
    // written to it.
    Log::SetConsole(false);
    Assets::SetRoot(PUPPY_GAME_ASSETS);
    LogCapture log;
    EXPECT_TRUE(UIAtlas::Load("UI/Title/TitleAtlas"));
    EXPECT_TRUE(UIAtlas::Load("UI/Base/Atlas/Base"));
    EXPECT_TRUE(Resources::Load<Texture>("Entities/Items/Textures/ShadowDisc"));
    EXPECT_TRUE(Resources::Load<AudioClip>("Audio/Bg001"));
    // A loader could hand back an object and still log an error about part of it, so the log is
    // checked as well as the results.
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    Resources::DropAll();
    Log::SetConsole(true);
}

}  // namespace
}  // namespace engine
