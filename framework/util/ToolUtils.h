#pragma once
// The game's static helpers: templates and child search, unit conversion, hit tests, time
// stamps, click throttle, links, file and web reads, the faded scene switch, the screen
// capture and album save, the ad gates, and the geometry and colour maths. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "framework/util/Delegates.h"

namespace engine {
class Camera;
class RenderTexture;
class Texture;
class Shader;
class UITexture;
struct RaycastHit;
enum class UIAnchorSide;
}  // namespace engine

class ScreenFade;

class ToolUtils {
public:
    // ---- objects and templates ----
    static engine::GameObject* InstantiatePrefab(std::string_view prefabFullpath);
    static engine::GameObject* InstantiatePrefab(std::string_view prefabFullpath,
                                                 engine::GameObject* parent,
                                                 bool layerFollowParent);
    static void AddChild(engine::GameObject* parent, engine::GameObject* child,
                         bool layerFollowParent);
    static engine::GameObject* FindGameObjectByName(const engine::GameObject* parent,
                                                    std::string_view name);
    // Direct children first, then depth-first into each child in order.
    static engine::GameObject* FindGameObjectByNameInAllChildren(const engine::GameObject* parent,
                                                                 std::string_view name);
    template <class T>
    static T* FindComponent(const engine::GameObject* go, std::string_view name) {
        engine::GameObject* found = FindGameObjectByNameInAllChildren(go, name);
        return found ? found->GetComponent<T>() : nullptr;
    }
    static void SetShader(engine::GameObject* go, const std::shared_ptr<engine::Shader>& shader);
    static engine::GameObject* FindAndCreateAnchor(std::string_view name,
                                                   engine::UIAnchorSide side);

    // ---- units ----
    static float Pixel2Dp(float pixel);
    static engine::Vec2 Pixel2Dp(engine::Vec2 pixel);
    static engine::Vec3 Pixel2Dp(engine::Vec3 pixel);
    static float Dp2Pixel(float dp);
    static engine::Vec2 Dp2Pixel(engine::Vec2 dp);
    static engine::Vec3 Dp2Pixel(engine::Vec3 dp);
    static float Pixel2Wudge(float pixel);
    static engine::Vec2 Pixel2Wudge(engine::Vec2 pixel);
    static float Wudge2Pixel(float n);
    static engine::Vec2 Wudge2Pixel(engine::Vec2 n);

    // ---- cameras and hit tests ----
    static engine::Camera* QueryCamera(const engine::GameObject* go);
    static engine::Vec3 QueryPositionInScreen(const engine::GameObject* go);
    static float QueryDistanceInScreen(const engine::GameObject* start,
                                       const engine::GameObject* end);
    static bool IsScreenPointHitGameObject(engine::Vec2 screenPt, const engine::GameObject* go,
                                           engine::Camera* camera, engine::RaycastHit& hitInfo,
                                           bool rayCastAll);
    static bool IsScreenPointHitGameObject(engine::Vec2 screenPt, const engine::GameObject* go,
                                           engine::Camera* camera, bool rayCastAll = false);
    static bool IsScreenPointHitGameObject(engine::Vec2 screenPt, const engine::GameObject* go,
                                           bool rayCastAll);
    static bool IsScreenPointHitGameObject(engine::Vec2 screenPt, const engine::GameObject* go,
                                           engine::RaycastHit& hitInfo, bool rayCastAll);
    static bool IsWorldPointHitGameObject(engine::Vec3 worldPoint, const engine::GameObject* go,
                                          engine::Camera* camera, engine::RaycastHit& hitInfo,
                                          bool rayCastAll);
    static bool IsWorldPointHitGameObject(engine::Vec3 worldPoint, const engine::GameObject* go,
                                          engine::Camera* camera, bool rayCastAll = false);
    static bool IsWorldPointHitGameObject(engine::Vec3 worldPoint, const engine::GameObject* go,
                                          bool rayCastAll);
    static bool IsWorldPointHitGameObject(engine::Vec3 worldPoint, const engine::GameObject* go,
                                          engine::RaycastHit& hitInfo, bool rayCastAll);

    // ---- time, random numbers, clicks and links ----
    // Local time as "yyyyMMddHHmmss".
    static std::string GetSystemYMDHMS();
    static int RandomInt(int count);
    static bool CanClick(const std::string& key, float t);
    static bool CanClick(float t) { return CanClick("_default_", t); }
    // Opens an http or https address with the desktop's opener; anything else is refused.
    static bool OpenURL(const std::string& url);
    static bool IsIphoneXDevice() { return false; }

    // ---- text forms of vectors ----
    static engine::Vec2 ParsePositionString(std::string_view str);
    static engine::Vec2 ParseVector2String(std::string_view str);
    static engine::Vec3 ParseVector3String(std::string_view str);

    // ---- files and texts ----
    static std::string CreateFileName(const std::string& path, int no, const std::string& suffix,
                                      int minDigits);
    static std::vector<std::string> CreateFileList(const std::string& path, int count,
                                                   const std::string& suffix, int startNo,
                                                   int minDigits);
    // `folder` must be a plain relative path inside the data folder; "" when it is not.
    static std::string GetWritableFolderPath(const std::string& folder);
    static std::string GetCachesFolderPath(const std::string& folder) {
        return GetWritableFolderPath(folder);
    }
    static std::string GetTemporaryFolderPath() { return ""; }
    // A local file whole (throws when it cannot be opened), or an address ("://") fetched
    // through HttpGet within kReadWebTimeoutMs: "" (logged) when that fails or takes longer.
    static constexpr int kReadWebTimeoutMs = 5000;
    static std::string ReadFileAllText(const std::string& fullPath);
    // Upper-case hex digest of the text's UTF-8 bytes.
    static std::string Md5(std::string_view input);

    // A zero-terminated copy for native code. The copy is malloc'd, so a native owner that
    // takes it with release() frees it with free(); a part after an embedded zero is lost.
    struct AnsiFree {
        void operator()(char* p) const;
    };
    using AnsiString = std::unique_ptr<char, AnsiFree>;
    static AnsiString CreateAnsi(std::string_view str);
    static void ReleaseAnsi(AnsiString& ptr) { ptr.reset(); }
    // "" for a null pointer.
    static std::string AnsiToStr(const char* ptr);

    // ---- platform stubs: no box is shown and no callback is ever called ----
    using OnActionCallbackDelegate =
        std::function<void(int callbackTag, const std::string& callbackValue)>;
    static inline OnActionCallbackDelegate last_callback_delegate;
    static void ShowMessageBox(const std::string& titleAndMessage);
    static void ShowMessageBox(const std::string& title, const std::string& message);
    static void ShowMessageBoxYesNo(const std::string& titleAndMessage, int callbackTag,
                                    const OnActionCallbackDelegate& callback);
    static void ShowMessageBoxYesNo(const std::string& title, const std::string& message,
                                    int callbackTag, const OnActionCallbackDelegate& callback);

    // ---- faded scene switch ----
    // Covers the screen, loads the scene (added on top with `additive`), then takes the
    // cover away. One switch at a time: a call while one runs is ignored, and so is a name
    // that is empty, unsafe or no scene of the build (logged, no cover shown). With
    // `releaseScene` the old scenes go first through the blank scene, whose start frees what
    // they left behind. Each half of the cover runs with `time` x 0.5 and holds `waitTime`,
    // by ScreenFade's rules.
    static void ShowScene(const std::string& sceneName, float time, float waitTime,
                          bool releaseScene);
    static void ShowScene(const std::string& sceneName, engine::Color loadingColor, float time,
                          float waitTime, bool releaseScene);
    static void ShowScene(const std::string& sceneName,
                          std::shared_ptr<engine::Texture> loadingTexture, float time,
                          float waitTime, bool releaseScene);
    // A picture path that loads nothing starts no switch.
    static void ShowScene(const std::string& sceneName, const std::string& loadingTexture,
                          float time, float waitTime, bool releaseScene);
    static void ShowScene(const std::string& sceneName, float time, float waitTime,
                          engine::Color loadingColor,
                          std::shared_ptr<engine::Texture> loadingTexture, float rotationZ,
                          bool additive, bool releaseScene);
    static ToolUtils& SharedInstance();
    // The running switch's cover, none when idle.
    ScreenFade* Fade() const;
    // The scene a Single load goes through when the switch releases the old scenes first.
    static constexpr const char* kReleaseScene = "LoadingBlankScene";

    // ---- geometry and colour maths ----
    static float CalcIncludedAngle(engine::Vec2 from, engine::Vec2 to);
    static bool ClosestPointOnLine(engine::Vec2 linePt1, engine::Vec2 linePt2, engine::Vec2 point,
                                   engine::Vec2& retPoint, float& d);
    static bool IsPointInPoly(engine::Vec2 testPoint, const std::vector<engine::Vec2>& poly);
    static engine::Bounds CalcGamaObjectBoundsInWorld(const engine::GameObject* go);
    static float Clamp(float value, float min, float max, float bufferFactor, float damping);
    static float HighPerformanceSin(float angle);
    static float HighPerformanceCos(float angle) { return HighPerformanceSin(angle + 90.0f); }
    static float Sqrt(float number);
    static engine::Color Hue2RGB(int hue, float alpha);
    static float RGB2Hue(const engine::Color& color);
    static const std::array<float, 360> s_sin_values;

    // ---- screen capture, watermark and album ----
    using EventAppendWatermarkOver = std::function<void(std::shared_ptr<engine::Texture>)>;
    struct AppendWatermarkInfo {
        bool NeedAppendWatermark = false;
        float WaitTime = 1;
        engine::Ref<engine::GameObject> CurWatermarkTemp;
        float UICameraDepth = 0;
        EventAppendWatermarkOver OnAppendWatermarkOver;
    };
    static std::shared_ptr<engine::Texture> CaptureScreen(engine::Camera* camera,
                                                          bool isTransparent, int cullingMask);
    static std::shared_ptr<engine::Texture> CaptureScreen(bool isTransparent, int cullingMask);
    static void AppendWatermarkTemplate(engine::GameObject* watermarkTemplate,
                                        EventAppendWatermarkOver callback, float waitTime,
                                        int cameraDepth);
    // Runs after every frame; InstallWatermarkPump puts it into the World's end of frame.
    static void LateUpdateAppendWatermark();
    static void InstallWatermarkPump();
    static engine::UITexture* GetWatermarkTemplateTexture(engine::GameObject* watermarkTemplate);
    static void AppendWatermarkBegin(engine::GameObject* watermarkTemplate);
    static std::shared_ptr<engine::Texture> AppendWatermark(engine::GameObject* watermarkTemplate);
    // Hands the capture to the album; the hint shows what really happened.
    static void SaveLastScreenshotToSystemAlbum(const std::string& folderName);
    static std::shared_ptr<engine::Texture> GetLastScreenshotTexture2D();
    static void ReleaseLastScreenshot();
    static std::shared_ptr<engine::Texture> ClipCaptureScreenTexture(int x, int y, int w, int h);
    // Makes a picture file the last capture: "file://" + fullPath, or fullPath itself when it
    // is an address (fetched through HttpGet within kCaptureFromFileTimeoutMs). Null (logged)
    // when it cannot be had in time, is larger than kCaptureFromFileMaxBytes or is no picture;
    // the path is remembered in any case.
    static constexpr int kCaptureFromFileTimeoutMs = 3000;
    static constexpr size_t kCaptureFromFileMaxBytes = 16u << 20;
    static std::shared_ptr<engine::Texture> CaptureScreenFromFile(const std::string& fullPath);
    // Writes the last capture: a picture loaded from a file as a copy of that file, else the
    // capture as PNG. Only inside the game's own folders: a relative path lies under the data
    // folder, an absolute one must be inside the data folder or the album folder; anything
    // else (or no capture) writes nothing and gives false.
    static bool SaveLastScreenshot(const std::string& toFileNameFullPath, bool isTransparent);
    // "screenshot.png" in the data folder; the full path written, or "" when nothing was.
    static std::string SaveLastScreenshot(bool isTransparent);
    // The capture as PNG in the data folder, named GetSystemYMDHMS() + ".png"; the callback
    // gets the full path, or "" when nothing was written.
    static void SaveScreenshotToApplication(
        const std::function<void(const std::string&)>& callback);
    static void Share() {}
    static const AppendWatermarkInfo& WatermarkInfo();
    static const std::shared_ptr<engine::RenderTexture>& LastCaptureRender();

    // ---- ads and the get-free bookkeeping ----
    static void ShowBanner() {}
    static void ShowInterstitial() {}
    static void ShowAdReward();
    static void HideAds();
    static bool IsMaxWatchAds();
    static void PlayGetFreeRewardVideo(const std::string& getFreeLockKey);
    static std::string GetLastRewardVideoLockKey();
    static bool IsGetFreeUnlocked(const std::string& key);
    static void SetGetFreeUnlocked(const std::string& key, bool unlocked);
    static void ClearGetFreeUnlocked();
    // The hint shown when a video is asked for without network.
    static std::string NoNetworkText();
    static inline engine::Event<void(int)> OnCompleteRewardVideoEvent;
    using RewardVideoCallbackDelegate = std::function<void(const std::string&, int)>;
    static inline engine::Event<void(const std::string&, int)> OnGetFreeRewardVideoCallback;
    static inline engine::Event<void(const std::string&, int)> OnGetFreeRewardVideoClose;
    static inline engine::Event<void(const std::string&, int)> OnGetFreeRewardVideoStart;

private:
    void _ShowScene(const std::string& sceneName, float time, float waitTime,
                    engine::Color loadingColor, std::shared_ptr<engine::Texture> loadingTexture,
                    float rotationZ, bool additive, bool releaseScene);
    void OnScreenFadeInComplete(ScreenFade& fade);
    void HideSceneLoading(ScreenFade* fade);
    void OnScreenFadeOutComplete(ScreenFade& fade);

    static std::unique_ptr<ToolUtils> s_instance;
    engine::Ref<ScreenFade> m_fade;
    std::string m_showSceneName;
    bool m_showSceneAdditive = false;
    bool m_showSceneReleaseSceneFirst = false;

    static inline std::map<std::string, float> s_canClickLastTimeMap;
    static inline std::string s_lastWatchGetFreeLockKey;
    static inline std::map<std::string, bool> s_getFreeUnlockedMap;
};
