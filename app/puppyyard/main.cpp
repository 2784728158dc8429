// Puppy Yard: the desktop game.
#include <cstdio>
#include <filesystem>

#include "app/puppyyard/DemoComponents.h"
#include "engine/platform/Platform.h"

namespace {
// The first scene holds the application object, which plays the splash and opens the title.
constexpr const char* kFirstScene = "Launch";
}  // namespace

int main(int argc, char** argv) {
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    auto parsed = engine::ParseHostOptions(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), parsed.error.c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(engine::HostUsage(program).c_str(), stdout);
        return 0;
    }
    puppyyard::RegisterDemoTextReader();
    engine::Host host(std::move(*parsed.options), kFirstScene);
    const int code = host.Run();
    if (!host.Message().empty())
        std::fprintf(stderr, "%s: %s\n", program.c_str(), host.Message().c_str());
    return code;
}
