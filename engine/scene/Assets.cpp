/*
 * Finds the asset folder on first use and keeps it under a mutex, until SetRoot replaces it.
 */
#include "engine/scene/Assets.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/scene/Resources.h"

namespace engine {

namespace {
std::mutex gRootMutex;
std::filesystem::path gRoot;
bool gRootSet = false;

std::filesystem::path DefaultRoot() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("PUPPY_ASSET_DIR"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / ".." / ".." / "assets";
        // Normalising turns /x/build/bin/../../assets into /x/assets.
        if (std::filesystem::is_directory(beside, ec)) return beside.lexically_normal();
    }
    return PUPPY_DEFAULT_ASSET_DIR;
}
}  // namespace

std::filesystem::path Assets::Root() {
    std::lock_guard lock(gRootMutex);
    if (!gRootSet) {
        gRoot = DefaultRoot();
        gRootSet = true;
    }
    return gRoot;
}

void Assets::SetRoot(std::filesystem::path root) {
    {
        std::lock_guard lock(gRootMutex);
        gRoot = std::move(root);
        gRootSet = true;
    }
    // Runs after the lock is released: the mutex is not recursive, so a call to Root from in there
    // would deadlock.
    Resources::DropAll();
}

}  // namespace engine
