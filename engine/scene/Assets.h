#pragma once
#include <filesystem>

namespace engine {

// Where the game's data lives: scenes/ and resources/ under one folder.
class Assets {
public:
    // $PUPPY_ASSET_DIR when set; else <exe dir>/../../assets when it exists (the binary lives
    // in build/bin/); else the source tree's assets folder.
    static std::filesystem::path Root();
    // Also drops every cached resource, which came from the old folder.
    static void SetRoot(std::filesystem::path root);
};

}  // namespace engine
