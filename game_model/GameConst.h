#pragma once
// Fixed names and limits the pages share.

namespace game_model {

struct GameConst {
    static constexpr const char* ArtName = "Art";  // root object of a scene's art
    static constexpr const char* ManagerName = "Manager";
    static constexpr const char* UIRootName = "UI Root";
    static constexpr int MaxWatchCount = 20;  // cap of the watched rewarded videos
    // Album folder handed to the album save, which ignores it.
    static constexpr const char* SAVETO_ALBUM_FOLDER = "Zumbrel";
};

}  // namespace game_model
