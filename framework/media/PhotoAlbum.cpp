/*
 * Stores pictures as JPEG files in one album folder. Save checks the name, type and image before
 * touching the disk, picks a free file name, writes a temporary file and renames it into place, so
 * a half-written photo does not appear under its final name. FileNameFromClock makes names that
 * pass Save's check. The folder override is the only shared state and is guarded by a mutex.
 */
#include "framework/media/PhotoAlbum.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
fs::path gFolder;

// Without dots and slashes a name can neither leave the album folder nor bring its own extension.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

fs::path PhotoAlbum::Folder() {
    {
        const std::lock_guard lock(gMutex);
        if (!gFolder.empty()) return gFolder;
    }
    fs::path pictures;
    // A relative XDG_PICTURES_DIR is passed over in favour of HOME, since it would depend on the
    // working directory. The temporary folder is the last resort.
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR");
        xdg && *xdg && fs::path(xdg).is_absolute())
        pictures = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        pictures = fs::path(home) / "Pictures";
    else
        pictures = fs::temp_directory_path();
    return pictures / "PuppyYard";
}

void PhotoAlbum::SetFolder(const fs::path& folder) {
    const std::lock_guard lock(gMutex);
    gFolder = folder;
}

std::string PhotoAlbum::FileNameFromClock() {
    const std::tm t = engine::Clock::LocalNow();
    // Hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday,
                  t.tm_year + 1900, hour12, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
    std::string name = text;
    for (char& c : name)
        if (c == '/' || c == ' ' || c == ':') c = '-';
    return name;
}

PhotoAlbum::Result PhotoAlbum::Save(const engine::Image& image, const std::string& fileName,
                                    const std::string& type) {
    Result result;
    if (!IsPlainName(fileName) || (type != ".png" && type != ".jpg")) {
        result.error = "refused file name";
        return result;
    }
    if (image.Empty()) {
        result.error = "empty picture";
        return result;
    }
    const fs::path folder = Folder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot make " + folder.string() + ": " + ec.message();
        return result;
    }
    // Two photos in one second keep both.
    fs::path target = folder / (fileName + ".jpg");
    // Tries name.jpg, then name-2.jpg, name-3.jpg and so on up to name-999.jpg.
    for (int n = 2; fs::exists(target) && n < 1000; ++n)
        target = folder / (fileName + "-" + std::to_string(n) + ".jpg");
    const std::vector<uint8_t> jpeg = image.EncodeJpeg(90);
    if (jpeg.empty()) {
        result.error = "JPEG encoding failed";
        return result;
    }
    // The temporary lies in the same folder, so the rename stays within one file system and need
    // not copy.
    const fs::path temp = target.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        // Flushing first makes errors in buffered data show in the stream's state; the inner block
        // then closes the file before it is renamed.
        out.flush();
        if (!out) {
            result.error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return result;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        // The message is built before the cleanup, because remove overwrites ec.
        result.error = "cannot finish " + target.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return result;
    }
    result.ok = true;
    result.file = target;
    return result;
}
