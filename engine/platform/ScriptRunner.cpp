/*
 * Turns script text into checked commands, then plays them against the running game. ParseScript
 * cuts the text into lines, Tokenize splits each into words and ParseCommand validates them, so a
 * bad line is reported before any input is queued. BeforeFrame then runs commands until one asks
 * for a frame; mIndex marks the current command and mStep how far it has got. Parsing helpers
 * throw ParseError, while run-time failures go through Fail, which fills mResult.
 */
#include "engine/platform/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "engine/core/Core.h"
#include "engine/platform/HostOptions.h"
#include "engine/platform/StateDump.h"
#include "engine/scene/DataFile.h"
#include "engine/store/PrefStore.h"

namespace engine {

namespace {

using Kind = ScriptCommand::Kind;

// A script is a page of text; a megabyte is thousands of play-throughs.
constexpr size_t kMaxScriptBytes = size_t(1) << 20;

// Quotes are stripped from the text, so the flag is what lets Number refuse a quoted "5" and lets
// `expect text` insist on a quoted last word.
struct Token {
    std::string text;
    bool quoted = false;
};

// Carries just the reason. ParseScript catches it and adds the source name and line number, which
// the helpers don't know.
struct ParseError {
    std::string message;
};

// Splits on blanks, with quotes holding a token together: `tap @"UI Root/Btn" # go` gives `tap`
// and `@UI Root/Btn`. A blank or comment line gives an empty list, which ParseScript skips.
std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A # opens a comment only where a token would start; inside a word, as in `a#b`, it is
        // ordinary text.
        if (line[i] == '#') break;
        Token t;
        // A quoted part, alone or after '@' ("@\"UI Root/Btn\"").
        const bool atQuote = line[i] == '@' && i + 1 < line.size() && line[i + 1] == '"';
        if (line[i] == '"' || atQuote) {
            if (atQuote) {
                t.text = "@";
                ++i;
            }
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    t.text += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    t.text += c;
                }
            }
            if (!closed) throw ParseError{"unterminated quote"};
            t.quoted = true;
        } else {
            // A bare word runs to the next blank, so a quote in its middle has no effect: `a"b c"`
            // becomes the two tokens `a"b` and `c"`.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return out;
}

// The whole token must be the number. "1.5s" is refused because from_chars stops at the s, short
// of the end. from_chars ignores the locale, so the decimal mark is a point on every machine.
float Number(const Token& t, const char* what) {
    float v = 0;
    const char* end = t.text.data() + t.text.size();
    auto [ptr, ec] = std::from_chars(t.text.data(), end, v);
    // Too small for a float's precision counts as out of range too: it cannot be compared.
    if (ec == std::errc::result_out_of_range ||
        (ec == std::errc() && v != 0 && std::abs(v) < std::numeric_limits<float>::min()))
        throw ParseError{fmt::format("'{}' is out of the range of a float ({})", t.text, what)};
    // from_chars also accepts "inf" and "nan", which is why the value is tested for being finite.
    if (t.quoted || ec != std::errc() || ptr != end || t.text.empty() || !std::isfinite(v))
        throw ParseError{fmt::format("'{}' is not a number ({})", t.text, what)};
    return v;
}

// Zero is allowed: `wait 0` finishes without taking a frame.
float Seconds(const Token& t) {
    const float v = Number(t, "seconds");
    if (v < 0) throw ParseError{"seconds cannot be negative"};
    if (v > kMaxRunSeconds)
        throw ParseError{fmt::format("{} seconds is over the limit of {}", t.text, kMaxRunSeconds)};
    return v;
}

// A value too big for int64_t is an error from from_chars too, so it gets the same message as a
// word that isn't a number.
int64_t Whole(const Token& t, const char* what) {
    int64_t v = 0;
    const char* end = t.text.data() + t.text.size();
    auto [ptr, ec] = std::from_chars(t.text.data(), end, v);
    if (t.quoted || ec != std::errc() || ptr != end || t.text.empty() || v < 0)
        throw ParseError{fmt::format("'{}' is not a whole number ({})", t.text, what)};
    return v;
}

// Joins the tokens in [from, to) with one space each, so several blanks in a row inside an
// unquoted name shrink to one. Quoting keeps them.
std::string Join(const std::vector<Token>& tokens, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i) {
        if (i > from) s += ' ';
        s += tokens[i].text;
    }
    return s;
}

// Takes a path spread over several tokens, so names with spaces work unquoted. One leading '@' is
// dropped, which makes it optional for the expectations that come here; a lone "@" leaves nothing
// and is refused.
std::string PathArg(const std::vector<Token>& tokens, size_t from, size_t to) {
    if (from >= to) throw ParseError{"a PATH is needed"};
    std::string p = Join(tokens, from, to);
    if (p.starts_with('@')) p.erase(0, 1);
    if (p.empty()) throw ParseError{"a PATH is needed"};
    return p;
}

// "X Y" or "@PATH..." after the command word.
ScriptTarget PointOrPath(const std::vector<Token>& tokens) {
    if (tokens.size() < 2) throw ParseError{"X Y or @PATH is needed"};
    ScriptTarget t;
    // The path form takes the rest of the line, so `tap @UI Root/Btn` needs no quotes. The point
    // form below must have exactly two numbers.
    if (tokens[1].text.starts_with('@')) {
        t.path = PathArg(tokens, 1, tokens.size());
        return t;
    }
    if (tokens.size() != 3) throw ParseError{"X Y or @PATH is needed"};
    t.point = {Number(tokens[1], "X"), Number(tokens[2], "Y")};
    return t;
}

// "X,Y" or "@PATH" as one token.
ScriptTarget DragEnd(const Token& tok) {
    ScriptTarget t;
    // A drag end is a single token, because TO and SECONDS follow it. A path with spaces must be
    // quoted here, unlike in PointOrPath.
    if (tok.text.starts_with('@')) {
        if (tok.text.size() < 2) throw ParseError{"a PATH is needed after '@'"};
        t.path = tok.text.substr(1);
        return t;
    }
    const auto comma = tok.text.find(',');
    if (comma == std::string::npos)
        throw ParseError{fmt::format("'{}' is not X,Y or @PATH", tok.text)};
    // Splitting at the first comma turns "100,200" into 100 and 200. In "1,2,3" the second half is
    // "2,3", which Number refuses.
    t.point = {Number({tok.text.substr(0, comma)}, "X"), Number({tok.text.substr(comma + 1)}, "Y")};
    return t;
}

// n counts the command word as well, so `wait SECONDS` asks for 2.
void Count(const std::vector<Token>& tokens, size_t n, const char* usage) {
    if (tokens.size() != n) throw ParseError{fmt::format("expected: {}", usage)};
}

// Needs at least one token, which ParseScript ensures. Only the fields its kind uses are filled;
// line and source are set by the caller. Whatever can be checked without the game running is
// checked here, so a typing mistake doesn't surface halfway through a run.
ScriptCommand ParseCommand(const std::vector<Token>& tk) {
    ScriptCommand c;
    const std::string& word = tk[0].text;
    if (word == "wait") {
        Count(tk, 2, "wait SECONDS");
        c.kind = Kind::Wait;
        c.seconds = Seconds(tk[1]);
    } else if (word == "frames") {
        Count(tk, 2, "frames N");
        c.kind = Kind::Frames;
        c.frames = Whole(tk[1], "frames");
        if (c.frames > kMaxRunFrames)
            throw ParseError{
                fmt::format("{} frames is over the limit of {}", tk[1].text, kMaxRunFrames)};
    } else if (word == "tap" || word == "press" || word == "move" || word == "release") {
        c.kind = word == "tap"     ? Kind::Tap
                 : word == "press" ? Kind::Press
                 : word == "move"  ? Kind::Move
                                   : Kind::Release;
        c.from = PointOrPath(tk);
    } else if (word == "drag") {
        Count(tk, 4, "drag FROM TO SECONDS");
        c.kind = Kind::Drag;
        c.from = DragEnd(tk[1]);
        c.to = DragEnd(tk[2]);
        c.seconds = Seconds(tk[3]);
    } else if (word == "key") {
        Count(tk, 2, "key NAME");
        c.kind = Kind::Key;
        c.key = Input::KeyFromName(tk[1].text);
        // None is the answer for a name that isn't known, so it can't be used as a key in a
        // script.
        if (c.key == Input::Key::None)
            throw ParseError{fmt::format("unknown key '{}'", tk[1].text)};
    } else if (word == "shot" || word == "dump") {
        const bool shot = word == "shot";
        Count(tk, 2, shot ? "shot FILE.png" : "dump FILE.json");
        c.kind = shot ? Kind::Shot : Kind::Dump;
        c.name = tk[1].text;
        // The ending is compared exactly, so "end.PNG" is refused.
        const std::string ext = std::filesystem::path(c.name).extension().string();
        if (ext != (shot ? ".png" : ".json"))
            throw ParseError{fmt::format("'{}' must end in {}", c.name, shot ? ".png" : ".json")};
    } else if (word == "window") {
        Count(tk, 3, "window WIDTH HEIGHT");
        c.kind = Kind::Window;
        // The size travels in from.point, and Run turns it back into ints for the resize.
        c.from.point = {float(Whole(tk[1], "width")), float(Whole(tk[2], "height"))};
        if (c.from.point.x < 1 || c.from.point.y < 1)
            throw ParseError{"the window needs a width and a height of at least 1"};
    } else if (word == "expect") {
        if (tk.size() < 2) throw ParseError{"expect what?"};
        const std::string& what = tk[1].text;
        static const std::map<std::string, Kind> pathKinds = {{"active", Kind::ExpectActive},
                                                              {"inactive", Kind::ExpectInactive},
                                                              {"exists", Kind::ExpectExists},
                                                              {"missing", Kind::ExpectMissing}};
        if (what == "scene") {
            if (tk.size() < 3) throw ParseError{"expected: expect scene NAME"};
            c.kind = Kind::ExpectScene;
            // A scene name may hold spaces without quotes, as it runs to the end of the line.
            c.name = Join(tk, 2, tk.size());
        } else if (auto it = pathKinds.find(what); it != pathKinds.end()) {
            c.kind = it->second;
            c.name = PathArg(tk, 2, tk.size());
        } else if (what == "text") {
            // The quoted last token marks where the path stops: `expect text UI/Title "Game Over"`
            // gives the path UI/Title and the text Game Over. Four tokens is the least that leaves
            // room for a path.
            if (tk.size() < 4 || !tk.back().quoted)
                throw ParseError{"expected: expect text PATH \"TEXT\""};
            c.kind = Kind::ExpectText;
            c.name = PathArg(tk, 2, tk.size() - 1);
            c.text = tk.back().text;
        } else if (what == "pref") {
            Count(tk, 5, "expect pref int|float|text KEY VALUE");
            c.kind = Kind::ExpectPref;
            c.kindName = tk[2].text;
            c.name = tk[3].text;
            c.text = tk[4].text;
            // The parsed integer is just a check and is dropped; the comparison in Expect uses the
            // text.
            if (c.kindName == "int") {
                int64_t v = 0;
                const char* end = c.text.data() + c.text.size();
                auto [ptr, ec] = std::from_chars(c.text.data(), end, v);
                if (ec != std::errc() || ptr != end || c.text.empty())
                    throw ParseError{fmt::format("'{}' is not an integer", c.text)};
            } else if (c.kindName == "float") {
                c.number = Number(tk[4], "value");
            } else if (c.kindName != "text") {
                throw ParseError{fmt::format("'{}' is not int, float or text", c.kindName)};
            }
        } else if (what == "log") {
            if (tk.size() != 3 || !tk[2].quoted) throw ParseError{"expected: expect log \"TEXT\""};
            c.kind = Kind::ExpectLog;
            c.text = tk[2].text;
        } else {
            throw ParseError{fmt::format("unknown expectation '{}'", what)};
        }
    } else {
        throw ParseError{fmt::format("unknown command '{}'", word)};
    }
    return c;
}

// Tells apart an object switched off itself from one that is on but sits under an inactive parent,
// so a failure message points at the right object.
std::string ActiveWord(const GameObject& g) {
    if (g.ActiveInHierarchy()) return "active";
    return g.ActiveSelf() ? "inactive (a parent is inactive)" : "inactive";
}

}  // namespace

// Stops at the first bad line and returns its error with no script. Text with no commands is valid
// and gives an empty script.
ScriptParseResult ParseScript(std::string_view text, std::string sourceName,
                              std::filesystem::path folder) {
    Script script;
    script.sourceName = std::move(sourceName);
    script.folder = std::move(folder);
    int lineNo = 0;
    size_t start = 0;
    // With <= an empty text, or one ending in a newline, yields one last empty line, which adds
    // nothing. The break after the last line is what ends the loop.
    while (start <= text.size()) {
        ++lineNo;
        const auto nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
        // Tokenize would skip the carriage return anyway; removing it here keeps it out of
        // c.source and so out of failure messages.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        try {
            const std::vector<Token> tokens = Tokenize(line);
            if (!tokens.empty()) {
                ScriptCommand c = ParseCommand(tokens);
                c.line = lineNo;
                c.source = std::string(line);
                script.commands.push_back(std::move(c));
            }
        } catch (const ParseError& e) {
            return {std::nullopt, fmt::format("{}:{}: {}", script.sourceName, lineNo, e.message)};
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return {std::move(script), {}};
}

// A LoadError becomes an error result, so callers handle unreadable and malformed scripts alike.
// The script's own folder is passed on as the base for its relative output files.
ScriptParseResult LoadScript(const std::filesystem::path& file) {
    std::string text;
    try {
        text = DataFile::Read(file, file.string(), kMaxScriptBytes);
    } catch (const LoadError& e) {
        return {std::nullopt, fmt::format("cannot read script {}", e.what())};
    }
    return ParseScript(text, file.string(), file.parent_path());
}

// An empty script is Done from the start, before any call to BeforeFrame.
ScriptRunner::ScriptRunner(Script script, ScriptServices services)
    : mScript(std::move(script)), mServices(std::move(services)) {
    if (mScript.commands.empty()) mStatus = Status::Done;
}

// Commands that need no frame run back to back in one call. When Run returns Frame, mIndex stays
// put, so the next call re-enters the same command; its end is noticed there, and the following
// command starts in that same call. After Done or Failed, further calls just return the status.
ScriptRunner::Status ScriptRunner::BeforeFrame(float dt) {
    while (mStatus == Status::Running) {
        if (mIndex >= mScript.commands.size()) {
            mStatus = Status::Done;
            break;
        }
        const Step s = Run(mScript.commands[mIndex], dt);
        if (s == Step::Frame) return mStatus;
        if (s == Step::Fail) {
            mStatus = Status::Failed;
            break;
        }
        // Both must change together. A tap ends with mStep at 2, and a `key` entered with that
        // value would count as finished without pressing anything.
        ++mIndex;
        mStep = 0;
    }
    return mStatus;
}

// Records the message and returns Step::Fail so that callers can return it directly. The runner's
// status changes later, in BeforeFrame.
ScriptRunner::Step ScriptRunner::Fail(const ScriptCommand& c, const std::string& why) {
    mResult.exitCode = 1;
    mResult.message = fmt::format("{}:{}: {}: {}", mScript.sourceName, c.line, c.source, why);
    return Step::Fail;
}

// Gives both kinds of target as pixels from the bottom-left. On false, Fail has already recorded
// the reason, so the caller should just return Step::Fail.
bool ScriptRunner::Resolve(const ScriptCommand& c, const ScriptTarget& t, Vec2& out) {
    if (!t.path) {
        // Script points count down from the top, so Y is flipped: on a screen 720 high, 100
        // becomes 620.
        out = {t.point.x, static_cast<float>(Screen::Height()) - t.point.y};
        return true;
    }
    GameObject* g = FindObjectByPath(*t.path);
    if (!g) {
        Fail(c, fmt::format("no object '{}'", *t.path));
        return false;
    }
    // An inactive object is an error, so a tap on a hidden button fails the script instead of
    // landing where the button would be.
    if (!g->ActiveInHierarchy()) {
        Fail(c, fmt::format("'{}' is {}", *t.path, ActiveWord(*g)));
        return false;
    }
    // Also empty in a build without PUPPY_HAVE_RENDER, where @PATH targets therefore fail and X Y
    // points still work.
    const auto p = ObjectScreenPoint(*g);
    if (!p) {
        Fail(c, fmt::format("no camera shows '{}'", *t.path));
        return false;
    }
    out = *p;
    return true;
}

// Absolute paths are kept. If both the output folder and the script's folder are empty, the path
// stays relative to the working directory.
std::filesystem::path ScriptRunner::OutputPath(const std::string& file) const {
    const std::filesystem::path p(file);
    if (p.is_absolute()) return p;
    const std::filesystem::path& base =
        mServices.outputDir.empty() ? mScript.folder : mServices.outputDir;
    return base / p;
}

// Called again for the same command until it returns Next or Fail. A case that returns Frame must
// first move mStep or mRemaining on, or the script would stay on that command for ever.
ScriptRunner::Step ScriptRunner::Run(const ScriptCommand& c, float dt) {
    const auto pointer = [](PointerAction a, Vec2 p) { Input::QueuePointer(0, a, p); };
    switch (c.kind) {
        case Kind::Wait:
            // The time is loaded on the first call only. Since the countdown uses at least
            // kMinFixedDt, a dt of 0 still ends `wait 1`, after about 1000 frames.
            if (mStep++ == 0) mRemaining = c.seconds;
            // A little slack so 1 s at 1/60 is 60 frames despite rounding.
            if (mRemaining <= 1e-5) return Step::Next;
            // In double: a float would stop counting down once dt is below its precision.
            mRemaining -= std::max<double>(dt, kMinFixedDt);
            return Step::Frame;
        case Kind::Frames:
            // `frames 3` returns Frame three times and moves on at the fourth call.
            if (mStep >= c.frames) return Step::Next;
            ++mStep;
            return Step::Frame;
        case Kind::Tap:
            if (mStep == 0) {
                // The target is looked up once, and the release reuses mFrom, so an object that
                // moves or disappears when pressed still gets its release at the same point. A
                // frame runs between the two events.
                if (!Resolve(c, c.from, mFrom)) return Step::Fail;
                pointer(PointerAction::Down, mFrom);
            } else if (mStep == 1) {
                pointer(PointerAction::Up, mFrom);
            } else {
                return Step::Next;
            }
            ++mStep;
            return Step::Frame;
        case Kind::Press:
        case Kind::Move:
        case Kind::Release:
            // One event and one frame. The pointer stays down after `press` until a later command
            // lifts it.
            if (mStep > 0) return Step::Next;
            if (!Resolve(c, c.from, mFrom)) return Step::Fail;
            pointer(c.kind == Kind::Press  ? PointerAction::Down
                    : c.kind == Kind::Move ? PointerAction::Move
                                           : PointerAction::Up,
                    mFrom);
            ++mStep;
            return Step::Frame;
        case Kind::Drag:
            if (mStep == 0) {
                // Both ends are resolved before the press, so a bad TO fails without leaving the
                // pointer down. The end point is fixed here and does not follow a moving object.
                if (!Resolve(c, c.from, mFrom) || !Resolve(c, c.to, mTo)) return Step::Fail;
                // Half a second at 1/60 gives 30 moves, 32 frames with the press and release. The
                // minimum of 1 keeps the division below from being by zero in a drag of 0 seconds.
                // The count comes from the first dt and isn't adjusted later.
                mDragFrames =
                    std::max<int64_t>(1, std::llround(c.seconds / std::max(dt, kMinFixedDt)));
                pointer(PointerAction::Down, mFrom);
            } else if (mStep <= mDragFrames) {
                // mStep runs from 1 to mDragFrames, so f reaches 1 on the last move and the
                // pointer is at the end point a frame before it is released.
                const float f = static_cast<float>(mStep) / static_cast<float>(mDragFrames);
                pointer(PointerAction::Move, mFrom + (mTo - mFrom) * f);
            } else if (mStep == mDragFrames + 1) {
                pointer(PointerAction::Up, mTo);
            } else {
                return Step::Next;
            }
            ++mStep;
            return Step::Frame;
        case Kind::Key:
            if (mStep >= 2) return Step::Next;
            // Queues true on the first call and false on the second, with a frame between them.
            Input::QueueKey(c.key, mStep == 0);
            ++mStep;
            return Step::Frame;
        case Kind::Shot: {
            const auto path = OutputPath(c.name);
            // The error code keeps create_directories from throwing; a folder that couldn't be
            // made is left for the save to report.
            std::error_code ec;
            if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
            if (!mServices.shot) return Fail(c, "screenshots are not available in this build");
            // No frame is asked for, so the picture is of the frame drawn before this call. Input
            // queued by an earlier command shows because that command took its frame first.
            if (!mServices.shot(path))
                return Fail(c, fmt::format("could not save '{}'", path.string()));
            return Step::Next;
        }
        case Kind::Window:
            // One frame for the new size to reach the page before the next command.
            if (mStep >= 1) return Step::Next;
            if (!mServices.resize) return Fail(c, "this run has no window to resize");
            mServices.resize(int(c.from.point.x), int(c.from.point.y));
            ++mStep;
            return Step::Frame;
        case Kind::Dump:
            if (!StateDump::Write(OutputPath(c.name)))
                return Fail(c, fmt::format("could not write '{}'", OutputPath(c.name).string()));
            return Step::Next;
        // The remaining kinds are expectations. A new kind without a case above ends up here and
        // fails with "not an expectation".
        default:
            return Expect(c);
    }
}

// Checks the state once, as the last frame left it, and returns Next or Fail without waiting. A
// change that takes time needs a `wait` or `frames` before it in the script.
ScriptRunner::Step ScriptRunner::Expect(const ScriptCommand& c) {
    switch (c.kind) {
        case Kind::ExpectScene: {
            // Having no world or no active scene fails the check and is shown as "(none)".
            World* w = World::TryCurrent();
            const Scene* s = w ? w->ActiveScene() : nullptr;
            if (s && s->Name() == c.name) return Step::Next;
            return Fail(c, fmt::format("the active scene is '{}'", s ? s->Name() : "(none)"));
        }
        case Kind::ExpectActive:
        case Kind::ExpectInactive:
        case Kind::ExpectExists:
        case Kind::ExpectMissing: {
            const GameObject* g = FindObjectByPath(c.name);
            // Missing is settled before the null check, since here no object is the wanted result.
            // An object that is found fails it even when inactive.
            if (c.kind == Kind::ExpectMissing)
                return g ? Fail(c, fmt::format("'{}' exists ({})", c.name, ActiveWord(*g)))
                         : Step::Next;
            if (!g) return Fail(c, fmt::format("no object '{}'", c.name));
            if (c.kind == Kind::ExpectExists) return Step::Next;
            const bool wantActive = c.kind == Kind::ExpectActive;
            // An absent object has already failed above, so `expect inactive` needs the object to
            // exist.
            if (g->ActiveInHierarchy() == wantActive) return Step::Next;
            return Fail(c, fmt::format("'{}' is {}", c.name, ActiveWord(*g)));
        }
        case Kind::ExpectText: {
            const GameObject* g = FindObjectByPath(c.name);
            if (!g) return Fail(c, fmt::format("no object '{}'", c.name));
            // No text at all differs from empty text: an empty string goes on to the comparison.
            const auto text = StateDump::ReadText(*g);
            if (!text) return Fail(c, fmt::format("'{}' shows no text", c.name));
            if (*text == c.text) return Step::Next;
            return Fail(c, fmt::format("the text is \"{}\"", *text));
        }
        case Kind::ExpectPref: {
            // The loop doesn't stop at a match, so the last entry with the key would win.
            std::optional<PrefEntry> found;
            for (auto& e : PrefStore::Default().Entries())
                if (e.key == c.name) found = e;
            if (!found) return Fail(c, fmt::format("no saved value '{}'", c.name));
            const PrefKind want = c.kindName == "int"     ? PrefKind::Int
                                  : c.kindName == "float" ? PrefKind::Float
                                                          : PrefKind::String;
            std::string shown;
            std::visit([&](const auto& v) { shown = fmt::format("{}", v); }, found->value);
            // The kind is compared before the value, because std::get below throws when the
            // variant holds another type.
            if (found->Kind() != want)
                return Fail(
                    c, fmt::format("'{}' holds {} {}", c.name, PrefKindName(found->Kind()), shown));
            bool same = false;
            if (want == PrefKind::Int) {
                same = std::to_string(std::get<int>(found->value)) == c.text;
            } else if (want == PrefKind::Float) {
                const float v = std::get<float>(found->value);
                const float expected = c.number;
                // The tolerance is 0.0001 for values up to 1 and grows with larger ones: expecting
                // 200 allows a difference of 0.02.
                same = std::abs(v - expected) <= 1e-4f * std::max(1.0f, std::abs(expected));
            } else {
                same = std::get<std::string>(found->value) == c.text;
            }
            if (same) return Step::Next;
            return Fail(c, fmt::format("'{}' is {}", c.name, shown));
        }
        case Kind::ExpectLog:
            // A run without a log fails too, with its own message, so it isn't mistaken for a
            // missing line.
            if (mServices.log && mServices.log->Contains(c.text)) return Step::Next;
            return Fail(c, mServices.log ? "no such line was logged" : "the log is not captured");
        default:
            return Fail(c, "not an expectation");
    }
}

}  // namespace engine
