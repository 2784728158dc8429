#pragma once
// The desktop's photo album: a folder of pictures, "PuppyYard" under the user's pictures
// folder ($XDG_PICTURES_DIR, else ~/Pictures). Photos are named from the local clock only and
// stored JPEG-encoded; a save reports success only once the file is complete on disk.
#include <filesystem>
#include <string>

#include "engine/render/Image.h"

class PhotoAlbum {
public:
    struct Result {
        bool ok = false;
        std::filesystem::path file;
        std::string error;
    };

    static std::filesystem::path Folder();
    // Tests point the album at their own folder; an empty path goes back to the default.
    static void SetFolder(const std::filesystem::path& folder);
    // The local date and time in the phone's text form with '/', ' ' and ':' made '-':
    // "12-18-2026-2-10-15-AM".
    static std::string FileNameFromClock();
    // `fileName` must be letters, digits, '-' and '_' only; `type` is the type the game
    // asks for (".png"), the file is written as fileName + ".jpg".
    static Result Save(const engine::Image& image, const std::string& fileName,
                       const std::string& type);
};
