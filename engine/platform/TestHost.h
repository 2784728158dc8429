#pragma once
// The host for C++ end-to-end tests: always headless, stepped by the test. The input calls
// run the same commands as an input script (points are pixels from the top-left).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/platform/Host.h"

namespace engine {

class GameObject;

class TestHost {
public:
    explicit TestHost(HostOptions options = {}, std::string firstScene = "Demo");
    ~TestHost();

    // False when set-up failed (bad scene, assets); Error() says why.
    bool Ok() const { return mStartCode == 0; }
    const std::string& Error() const { return mHost->Message(); }

    void Frames(int n);
    void Seconds(float s);
    ScriptResult Tap(float x, float y);
    ScriptResult Tap(std::string_view atPath);  // "@UI Root/Btn"
    ScriptResult Press(float x, float y);
    ScriptResult Press(std::string_view atPath);
    ScriptResult Move(float x, float y);
    ScriptResult Move(std::string_view atPath);
    ScriptResult Release(float x, float y);
    ScriptResult Release(std::string_view atPath);
    // FROM and TO as in scripts: "X,Y" or "@PATH".
    ScriptResult Drag(std::string_view from, std::string_view to, float seconds);
    ScriptResult Key(std::string_view name);
    ScriptResult Shot(const std::filesystem::path& file);

    GameObject* Find(std::string_view path) const;
    // Script lines, run in this host; relative files go to the shots folder or the
    // current folder.
    ScriptResult RunScriptText(std::string_view text);
    nlohmann::json Dump() const;

    Host& GetHost() { return *mHost; }

private:
    ScriptResult Line(const std::string& line);
    static std::string AtPath(std::string_view atPath);

    std::unique_ptr<Host> mHost;
    int mStartCode = 0;
};

}  // namespace engine
