// The capture family: one render target and one texture serve every photo; the watermark
// pass renders the UI camera once more over the capture after a short wait.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "engine/core/Application.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "framework/media/PhotoAlbum.h"
#include "framework/util/HttpGet.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

using namespace engine;
using game_model::GameManager;

namespace {

// Empty until CaptureScreen runs, and again after a from-file capture. The watermark and clip
// calls read their pixels from it, so they refuse until the next CaptureScreen.
std::shared_ptr<RenderTexture> s_lastCSRender;
std::shared_ptr<Texture> s_lastCSTexture;
// SaveLastScreenshot copies the loaded bytes only when both this name and the bytes are set. A
// name left behind by a failed load therefore has no effect.
std::string s_lastCSFromFileName;
// The bytes of the file behind a from-file capture, so a save copies exactly what was loaded.
std::string s_lastCSFromFileBytes;
ToolUtils::AppendWatermarkInfo s_watermarkInfo;
// Per-World marker, so every World gets the pump once.
struct WatermarkPump {
    bool installed = false;
};

constexpr int kAlbumSavedTextId = 1011;

// Puts the camera's former target back afterwards, so its normal drawing goes on where it did
// before.
void RenderInto(Camera& camera, const std::shared_ptr<RenderTexture>& target) {
    const std::shared_ptr<RenderTexture> old = camera.TargetTexture;
    camera.TargetTexture = target;
    camera.Render();
    camera.TargetTexture = old;
}

// ReadPixels takes its pixels from the active target, so the source is made active first. The
// texture's own size sets the area read. No target is active on return, so a caller that had one
// active must set it again.
void ReadInto(const std::shared_ptr<RenderTexture>& source, Texture& texture) {
    RenderTexture::SetActive(source.get());
    texture.ReadPixels({0, 0, float(texture.Width()), float(texture.Height())}, 0, 0);
    texture.Apply();
    RenderTexture::SetActive(nullptr);
}

Camera* MainUICamera() {
    UICamera* ui = UICamera::First();
    return ui ? ui->GetCamera() : nullptr;
}

namespace fs = std::filesystem;

// Compares path components as text only, so both paths must be resolved beforehand. With root /d,
// /d/a/b.png gives a/b.png and is inside; /d2/b.png gives ../d2/b.png and is outside; /d itself
// gives a single dot and is refused as well.
bool Inside(const fs::path& file, const fs::path& root) {
    const fs::path rel = file.lexically_relative(root);
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

// Where a capture may be written: a relative path under the data folder, an absolute one
// inside the data folder or the album folder, links followed before the test. Nothing for
// anything that would leave them or is not a file name.
std::optional<fs::path> CaptureTarget(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path data = fs::weakly_canonical(Application::PersistentDataPath(), ec);
    // If either folder cannot be resolved, nothing may be written, not even to the other one.
    if (ec) return std::nullopt;
    const fs::path album = fs::weakly_canonical(PhotoAlbum::Folder(), ec);
    if (ec) return std::nullopt;
    const fs::path asked(path);
    // A relative path starts at the data folder, not at the working directory. Resolving also
    // folds dot-dot parts: with data at /g/data, ../x.png becomes /g/x.png and fails the test
    // below. The file itself need not exist yet.
    const fs::path file = fs::weakly_canonical(asked.is_absolute() ? asked : data / asked, ec);
    if (ec || !file.has_filename()) return std::nullopt;
    if (!Inside(file, data) && !Inside(file, album)) return std::nullopt;
    // A directory or device that already has this name is refused; a regular file may be replaced.
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

// Replaces the file whole, through a temporary beside it, so a failed write keeps the old one.
bool WriteWhole(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    // The error is not looked at here, because without the folder the temporary cannot be opened
    // and the stream test below fails.
    fs::create_directories(file.parent_path(), ec);
    // Being in the same folder keeps the rename on one file system. The process id and a random
    // number keep two writers from sharing a temporary.
    const fs::path temp = file.parent_path() / (".capture-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(std::random_device{}()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closed before the test because buffered bytes may only reach the disk now, and a full
        // disk would show up at this point. A failed open or write also leaves the stream in a
        // failed state.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

// A local picture file whole, within the size limit; regular files only, so a FIFO or a
// device cannot hold the game.
std::optional<std::string> ReadPictureFile(const fs::path& file, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = "not a file";
        return std::nullopt;
    }
    const auto size = fs::file_size(file, ec);
    // Tested before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly the limit is accepted.
    if (ec || size > ToolUtils::kCaptureFromFileMaxBytes) {
        error = ec ? "cannot read its size" : "larger than the picture limit";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    // A file that shrank after its size was taken gives a short read, which counts as a failure.
    if (!in.read(bytes.data(), std::streamsize(size))) {
        error = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

std::string AlbumFailedText() {
    return GameManager::Instance().mGameLanguage == game_model::GAME_LANGUAGE::CHINESE
               ? "照片保存失败"
               : "The photo could not be saved.";
}

}  // namespace

const ToolUtils::AppendWatermarkInfo& ToolUtils::WatermarkInfo() {
    return s_watermarkInfo;
}

const std::shared_ptr<RenderTexture>& ToolUtils::LastCaptureRender() {
    return s_lastCSRender;
}

std::shared_ptr<Texture> ToolUtils::CaptureScreen(Camera* camera, bool isTransparent,
                                                  int cullingMask) {
    if (!camera) return nullptr;
    // Forgets any from-file capture, so that a later save encodes this shot instead of copying the
    // old file's bytes.
    s_lastCSFromFileName.clear();
    s_lastCSFromFileBytes.clear();
    const uint32_t oldMask = camera->CullingMask;
    // A mask of -1 means the camera keeps its own; any other value applies to this one render and
    // is undone below.
    if (cullingMask != -1) camera->CullingMask = static_cast<uint32_t>(cullingMask);
    const int w = Screen::Width(), h = Screen::Height();
    if (!s_lastCSRender) s_lastCSRender = RenderTexture::Create(w, h, 24);
    // A texture of another size, such as one left by ClipCaptureScreenTexture, is dropped. One of
    // the right size is reused, so a caller still holding an earlier shot sees its pixels change.
    if (s_lastCSTexture && (s_lastCSTexture->Width() != w || s_lastCSTexture->Height() != h))
        s_lastCSTexture.reset();
    if (!s_lastCSTexture)
        s_lastCSTexture =
            Texture::Create(w, h, isTransparent ? TextureFormat::RGBA32 : TextureFormat::RGB24);
    RenderInto(*camera, s_lastCSRender);
    ReadInto(s_lastCSRender, *s_lastCSTexture);
    if (cullingMask != -1) camera->CullingMask = oldMask;
    return s_lastCSTexture;
}

std::shared_ptr<Texture> ToolUtils::CaptureScreen(bool isTransparent, int cullingMask) {
    Camera* main = Camera::Main();
    if (!main) {
        Log::Info("ToolUtils CaptureScreen: not found the mainCamera.");
        return nullptr;
    }
    return CaptureScreen(main, isTransparent, cullingMask);
}

// The template must have a child named "Texture" that carries a UITexture. A null template returns
// null without a log line; a missing child or widget logs an error.
UITexture* ToolUtils::GetWatermarkTemplateTexture(GameObject* watermarkTemplate) {
    if (!watermarkTemplate) return nullptr;
    GameObject* holder = FindGameObjectByNameInAllChildren(watermarkTemplate, "Texture");
    UITexture* widget = holder ? holder->GetComponent<UITexture>() : nullptr;
    if (!widget) Log::Error("Error Watermark Template!");
    return widget;
}

// Only starts the pass: it shows the template over the capture and sets the wait, and
// LateUpdateAppendWatermark finishes it in a later frame. Without an earlier CaptureScreen the
// request is cleared and the callback is dropped uncalled.
void ToolUtils::AppendWatermarkTemplate(GameObject* watermarkTemplate,
                                        EventAppendWatermarkOver callback, float waitTime,
                                        int cameraDepth) {
    if (GameObject* old = s_watermarkInfo.CurWatermarkTemp.Get()) old->SetActive(false);
    s_watermarkInfo.CurWatermarkTemp = nullptr;
    if (!s_lastCSRender || !s_lastCSTexture) {
        Log::Error("Please use CaptureScreen before call me!");
        s_watermarkInfo.WaitTime = 0;
        s_watermarkInfo.NeedAppendWatermark = false;
        s_watermarkInfo.OnAppendWatermarkOver = nullptr;
        return;
    }
    InstallWatermarkPump();
    s_watermarkInfo.OnAppendWatermarkOver = std::move(callback);
    s_watermarkInfo.CurWatermarkTemp = watermarkTemplate;
    s_watermarkInfo.WaitTime = waitTime;
    s_watermarkInfo.NeedAppendWatermark = true;
    if (Camera* ui = MainUICamera()) {
        // Kept so that LateUpdateAppendWatermark can put the depth back once the pass is done.
        s_watermarkInfo.UICameraDepth = ui->Depth;
        ui->Depth = float(cameraDepth);
    }
    AppendWatermarkBegin(watermarkTemplate);
}

void ToolUtils::AppendWatermarkBegin(GameObject* watermarkTemplate) {
    if (!watermarkTemplate || !s_lastCSTexture) return;
    if (UITexture* widget = GetWatermarkTemplateTexture(watermarkTemplate)) {
        // The template displays the capture itself, so rendering the UI camera draws photo and
        // watermark together.
        widget->SetTexture(s_lastCSTexture);
        widget->SetDimensions(int(Pixel2Wudge(float(s_lastCSTexture->Width()))),
                              int(Pixel2Wudge(float(s_lastCSTexture->Height()))));
    }
    watermarkTemplate->SetActive(true);
}

// The immediate form: no wait, no callback and no change of camera depth. The template must
// already be showing, since this call only hides it at the end.
std::shared_ptr<Texture> ToolUtils::AppendWatermark(GameObject* watermarkTemplate) {
    if (!s_lastCSRender || !s_lastCSTexture) {
        Log::Error("Please use CaptureScreen before call me!");
        return nullptr;
    }
    if (Camera* ui = MainUICamera()) RenderInto(*ui, s_lastCSRender);
    ReadInto(s_lastCSRender, *s_lastCSTexture);
    if (watermarkTemplate) watermarkTemplate->SetActive(false);
    return s_lastCSTexture;
}

void ToolUtils::LateUpdateAppendWatermark() {
    if (!s_watermarkInfo.NeedAppendWatermark) return;
    // The frame that takes the time below zero still returns, and the next one renders. With a
    // wait of 0.05 s and frames of 0.02 s the value goes 0.03, 0.01, -0.01 and the fourth call
    // does the work; even a wait of 0 takes two calls.
    if (s_watermarkInfo.WaitTime >= 0) {
        s_watermarkInfo.WaitTime -= Time::DeltaTime();
        return;
    }
    // Cleared so that one request renders once and later frames return at the top.
    s_watermarkInfo.NeedAppendWatermark = false;
    if (Camera* ui = MainUICamera()) {
        if (s_lastCSRender) RenderInto(*ui, s_lastCSRender);
        ui->Depth = s_watermarkInfo.UICameraDepth;
    }
    // Must follow the render: the template is showing this same texture, and the read overwrites
    // it with the combined picture.
    if (s_lastCSRender && s_lastCSTexture) ReadInto(s_lastCSRender, *s_lastCSTexture);
    if (GameObject* t = s_watermarkInfo.CurWatermarkTemp.Get()) t->SetActive(false);
    // Called last, when the template is hidden and the pixels are final. The texture is null if
    // ReleaseLastScreenshot ran during the wait.
    if (s_watermarkInfo.OnAppendWatermarkOver)
        s_watermarkInfo.OnAppendWatermarkOver(s_lastCSTexture);
}

void ToolUtils::InstallWatermarkPump() {
    World* w = World::TryCurrent();
    if (!w) return;
    WatermarkPump& pump = w->GetModule<WatermarkPump>();
    // A second hook in the same World would count the wait down twice per frame.
    if (pump.installed) return;
    pump.installed = true;
    w->AddHook(
        FramePhase::EndOfFrame, [] { LateUpdateAppendWatermark(); }, 100);
}

// The folder name is ignored; PhotoAlbum::Save settles the place. With no capture it returns
// without a dialog.
void ToolUtils::SaveLastScreenshotToSystemAlbum(const std::string& /*folderName*/) {
    if (!s_lastCSRender || !s_lastCSTexture) return;
    const std::string name = PhotoAlbum::FileNameFromClock();
    const PhotoAlbum::Result saved = PhotoAlbum::Save(s_lastCSTexture->ToImage(), name, ".png");
    if (saved.ok) {
        Log::Info("Photo saved to " + saved.file.string());
        GameManager::Instance().ShowDialog(kAlbumSavedTextId, 3);
    } else {
        Log::Error("Photo not saved: " + saved.error);
        GameManager::Instance().ShowDialog(AlbumFailedText(), 3);
    }
}

std::shared_ptr<Texture> ToolUtils::GetLastScreenshotTexture2D() {
    return s_lastCSTexture;
}

// Drops only the references held here; a caller that still holds the texture keeps it alive.
void ToolUtils::ReleaseLastScreenshot() {
    s_lastCSRender.reset();
    s_lastCSTexture.reset();
    s_lastCSFromFileBytes.clear();
}

std::shared_ptr<Texture> ToolUtils::CaptureScreenFromFile(const std::string& fullPath) {
    // Released before loading, so after a failed load there is no last screenshot rather than the
    // previous one.
    ReleaseLastScreenshot();
    s_lastCSFromFileName = fullPath;
    // A plain path such as /tmp/a.png gets the seven-character file prefix, which substr(7) below
    // takes off again. Other schemes go to HttpGet, and the caller waits for the answer.
    const std::string address =
        fullPath.find("://") != std::string::npos ? fullPath : "file://" + fullPath;
    std::string error;
    std::optional<std::string> bytes;
    if (address.starts_with("file://"))
        bytes = ReadPictureFile(address.substr(7), error);
    else
        bytes = HttpGet::Fetch(address, kCaptureFromFileTimeoutMs, error, kCaptureFromFileMaxBytes);
    if (!bytes) {
        Log::Warning("CaptureScreenFromFile(" + fullPath + "): " + error);
        return nullptr;
    }
    const std::optional<Image> image =
        Image::Decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (!image) {
        Log::Warning("CaptureScreenFromFile(" + fullPath + "): not a picture");
        return nullptr;
    }
    s_lastCSTexture = Texture::FromImage(*image);
    // Kept only once the picture has decoded, so a save never copies a file that was rejected.
    s_lastCSFromFileBytes = std::move(*bytes);
    return s_lastCSTexture;
}

// Cuts from the render target, not from the last texture, so a second clip again picks from the
// full shot and not from the first clip. The clip becomes the last screenshot and is what a save
// then writes.
std::shared_ptr<Texture> ToolUtils::ClipCaptureScreenTexture(int x, int y, int w, int h) {
    if (!s_lastCSRender || !s_lastCSTexture) {
        Log::Error("Please use CaptureScreen before call me!");
        return nullptr;
    }
    s_lastCSTexture = Texture::Create(w, h, TextureFormat::RGB24);
    RenderTexture::SetActive(s_lastCSRender.get());
    s_lastCSTexture->ReadPixels({float(x), float(y), float(w), float(h)}, 0, 0);
    s_lastCSTexture->Apply();
    RenderTexture::SetActive(nullptr);
    return s_lastCSTexture;
}

bool ToolUtils::SaveLastScreenshot(const std::string& toFileNameFullPath, bool /*isTransparent*/) {
    if (!s_lastCSTexture) return false;
    const std::optional<fs::path> file = CaptureTarget(toFileNameFullPath);
    if (!file) {
        Log::Error("SaveLastScreenshot(" + toFileNameFullPath +
                   "): refused, only the data and album folders are written");
        return false;
    }
    bool ok = false;
    if (!s_lastCSFromFileName.empty() && !s_lastCSFromFileBytes.empty()) {
        ok = WriteWhole(*file, s_lastCSFromFileBytes);
    } else {
        const std::vector<uint8_t> png = s_lastCSTexture->EncodeToPng();
        // An empty result means the encoding failed; nothing is written then and an existing file
        // stays as it was.
        ok = !png.empty() &&
             WriteWhole(*file,
                        std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    }
    if (!ok) Log::Error("SaveLastScreenshot: " + file->string() + " could not be written");
    return ok;
}

// Returns the full path of the written file, or an empty string when the save failed.
std::string ToolUtils::SaveLastScreenshot(bool isTransparent) {
    static constexpr const char* kName = "screenshot.png";
    if (!SaveLastScreenshot(kName, isTransparent)) return "";
    return CaptureTarget(kName).value_or(fs::path()).string();
}

void ToolUtils::SaveScreenshotToApplication(
    const std::function<void(const std::string&)>& callback) {
    const std::string name = GetSystemYMDHMS() + ".png";
    std::string path;
    if (SaveLastScreenshot(name, false)) path = CaptureTarget(name).value_or(fs::path()).string();
    // Called after a failed save too, with an empty path.
    if (callback) callback(path);
}
