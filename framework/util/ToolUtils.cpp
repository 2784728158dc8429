/*
 * Gathers the small helpers game code calls for everyday work: placing objects, converting units,
 * choosing cameras, hit-testing colliders, throttling clicks, parsing vector text and reading
 * files or web texts. Screen positions combine the camera choice with the unit conversion, and the
 * hit-test overloads all end in one ray test, with the main camera where none is given. The click
 * throttle remembers its last times between calls. Missing objects and malformed text tend to come
 * back as null, zero or the unchanged value, while a local file that cannot be opened throws.
 */
#include "framework/util/ToolUtils.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIAnchor.h"
#include "framework/util/HttpGet.h"
#include "framework/util/UrlOpener.h"

using namespace engine;

// ---- objects and templates ----

GameObject* ToolUtils::InstantiatePrefab(std::string_view prefabFullpath) {
    return Instantiate(prefabFullpath, nullptr);
}

GameObject* ToolUtils::InstantiatePrefab(std::string_view prefabFullpath, GameObject* parent,
                                         bool layerFollowParent) {
    GameObject* clone = InstantiatePrefab(prefabFullpath);
    // Without a parent the clone stays where Instantiate put it, and layerFollowParent has no
    // effect. A failed instantiation reaches the caller as null.
    if (clone && parent) AddChild(parent, clone, layerFollowParent);
    return clone;
}

void ToolUtils::AddChild(GameObject* parent, GameObject* child, bool layerFollowParent) {
    if (!parent || !child) {
        Log::Error("ToolUtils.AddChild: parent and child are required");
        return;
    }
    if (layerFollowParent) child->SetLayer(parent->Layer());
    Transform& t = child->GetTransform();
    t.SetParent(&parent->GetTransform(), false);
    // These resets overwrite the child's own local scale, rotation and position, so a pose stored
    // on a prefab's top object is lost here; set it after attaching.
    t.SetLocalScale(Vec3(1));
    t.SetLocalRotation(math::Identity());
    t.SetLocalPosition(Vec3(0));
}

GameObject* ToolUtils::FindGameObjectByName(const GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    // Looks at direct children, in order, and returns the first match. The Alive test passes over
    // children that are still listed but already destroyed.
    for (const auto& child : parent->Children())
        if (child->Alive() && child->Name() == name) return child.get();
    return nullptr;
}

GameObject* ToolUtils::FindGameObjectByNameInAllChildren(const GameObject* parent,
                                                         std::string_view name) {
    Transform* t = parent ? parent->GetTransform().FindInAllChildren(name) : nullptr;
    return t ? &t->GetGameObject() : nullptr;
}

void ToolUtils::SetShader(GameObject* go, const std::shared_ptr<Shader>& shader) {
    if (!go) return;
    // An object without a renderer or material is skipped, but its children are still visited.
    if (auto* r = go->GetComponent<Renderer>())
        if (Material* m = r->GetMaterial()) m->SetShader(shader);
    for (const auto& child : go->Children()) SetShader(child.get(), shader);
}

GameObject* ToolUtils::FindAndCreateAnchor(std::string_view name, UIAnchorSide side) {
    GameObject* root = GameObject::Find("UI Root");
    if (!root) {
        Log::Error("FindAndCreateAnchor: not found UI Root.");
        return nullptr;
    }
    GameObject* go = FindGameObjectByName(root, name);
    if (!go) {
        go = GameObject::Create(std::string(name), &root->GetTransform());
        go->GetTransform().SetLocalScale(Vec3(1));
    }
    // The side is set just when the anchor is added here. An object that already has a UIAnchor
    // keeps the side it had, whatever the caller passes.
    if (!go->GetComponent<UIAnchor>()) go->AddComponent<UIAnchor>()->Side = side;
    return go;
}

// ---- units ----

namespace {

// The first active root in list order; the conversions below return their input unchanged when
// this is null.
UIRoot* ActiveUIRoot() {
    for (UIRoot* r : UIRoot::List())
        if (r->IsActiveAndEnabled()) return r;
    return nullptr;
}

}  // namespace

// One dp is one pixel at 160 dpi: at 320 dpi, 100 pixels are 160 / 320 * 100 = 50 dp. A dpi of 0
// means the density is not known and would divide by zero, so the value passes through.
float ToolUtils::Pixel2Dp(float pixel) {
    const float dpi = Screen::Dpi();
    return dpi == 0 ? pixel : 160.0f / dpi * pixel;
}
Vec2 ToolUtils::Pixel2Dp(Vec2 pixel) {
    return {Pixel2Dp(pixel.x), Pixel2Dp(pixel.y)};
}
Vec3 ToolUtils::Pixel2Dp(Vec3 pixel) {
    return {Pixel2Dp(pixel.x), Pixel2Dp(pixel.y), Pixel2Dp(pixel.z)};
}
// The inverse of Pixel2Dp: at 320 dpi, 50 dp give 100 pixels. It has the same dpi 0 rule, so a
// round trip holds there too.
float ToolUtils::Dp2Pixel(float dp) {
    const float dpi = Screen::Dpi();
    return dpi == 0 ? dp : dpi / 160.0f * dp;
}
Vec2 ToolUtils::Dp2Pixel(Vec2 dp) {
    return {Dp2Pixel(dp.x), Dp2Pixel(dp.y)};
}
Vec3 ToolUtils::Dp2Pixel(Vec3 dp) {
    return {Dp2Pixel(dp.x), Dp2Pixel(dp.y), Dp2Pixel(dp.z)};
}
// With an adjustment of 0.5, 100 pixels become 50 UI units, and Wudge2Pixel divides 50 by 0.5 to
// get 100 back. The factor belongs to the active root, so a result should not be kept across a
// change of root or screen size.
float ToolUtils::Pixel2Wudge(float pixel) {
    UIRoot* root = ActiveUIRoot();
    if (!root) {
        Log::Info("Pixel2Wudge: not found UIRoot.");
        return pixel;
    }
    return pixel * root->PixelSizeAdjustment();
}
Vec2 ToolUtils::Pixel2Wudge(Vec2 pixel) {
    UIRoot* root = ActiveUIRoot();
    if (!root) {
        Log::Info("Pixel2Wudge: not found UIRoot.");
        return pixel;
    }
    return pixel * root->PixelSizeAdjustment();
}
float ToolUtils::Wudge2Pixel(float n) {
    UIRoot* root = ActiveUIRoot();
    if (!root) {
        Log::Info("Wudge2Pixel: not found UIRoot.");
        return n;
    }
    return n / root->PixelSizeAdjustment();
}
Vec2 ToolUtils::Wudge2Pixel(Vec2 n) {
    UIRoot* root = ActiveUIRoot();
    if (!root) {
        Log::Info("Wudge2Pixel: not found UIRoot.");
        return n;
    }
    return n / root->PixelSizeAdjustment();
}

// ---- cameras and hit tests ----

Camera* ToolUtils::QueryCamera(const GameObject* go) {
    // Objects under a UI root get the UI camera for their layer, or failing that the first UI
    // camera. Other objects, a null go, and a UI object when no UI camera exists get the main
    // camera.
    if (go && UIRoot::FindInParents(*go)) {
        if (UICamera* ui = UICamera::FindCameraForLayer(go->Layer())) return ui->GetCamera();
        if (UICamera* first = UICamera::First()) return first->GetCamera();
    }
    return Camera::Main();
}

Vec3 ToolUtils::QueryPositionInScreen(const GameObject* go) {
    Camera* cam = QueryCamera(go);
    if (!go || !cam) return Vec3(0);
    const Vec3 p = cam->WorldToScreenPoint(go->GetTransform().Position());
    // The depth is dropped, so the result is a flat position, in UI units when a root is active
    // and in pixels otherwise.
    return {Pixel2Wudge(p.x), Pixel2Wudge(p.y), 0};
}

// An object that is null or has no camera counts as being at (0, 0), so a result of 0 does not
// prove that both objects exist.
float ToolUtils::QueryDistanceInScreen(const GameObject* start, const GameObject* end) {
    const Vec3 a = QueryPositionInScreen(start);
    const Vec3 b = QueryPositionInScreen(end);
    return glm::length(Vec2(a) - Vec2(b));
}

namespace {

// The collider must sit on go itself; a hit on a child's collider does not count.
bool HitBelongsTo(const RaycastHit& hit, const GameObject* go) {
    return hit.collider && &hit.collider->GetGameObject() == go;
}

bool RayHitsObject(const Ray& ray, const GameObject* go, RaycastHit& hitInfo, bool rayCastAll) {
    if (!rayCastAll) {
        // Without rayCastAll the first thing hit must be go, so another collider in front of it
        // gives false. hitInfo can then describe that other collider, so read it after a true
        // result.
        if (!Physics::Raycast(ray, hitInfo, INFINITY, Physics::kDefaultRaycastLayers)) return false;
        return HitBelongsTo(hitInfo, go);
    }
    // With rayCastAll go is found even behind other colliders, and hitInfo is written just for a
    // match.
    for (const RaycastHit& h : Physics::RaycastAll(ray, INFINITY, Physics::kDefaultRaycastLayers)) {
        if (HitBelongsTo(h, go)) {
            hitInfo = h;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ToolUtils::IsScreenPointHitGameObject(Vec2 screenPt, const GameObject* go, Camera* camera,
                                           RaycastHit& hitInfo, bool rayCastAll) {
    // Reset first, so a hit left from the caller's earlier test does not survive the early return.
    hitInfo = RaycastHit{};
    if (!camera || !go) return false;
    return RayHitsObject(camera->ScreenPointToRay(screenPt), go, hitInfo, rayCastAll);
}
bool ToolUtils::IsScreenPointHitGameObject(Vec2 screenPt, const GameObject* go, Camera* camera,
                                           bool rayCastAll) {
    RaycastHit hit;
    return IsScreenPointHitGameObject(screenPt, go, camera, hit, rayCastAll);
}
bool ToolUtils::IsScreenPointHitGameObject(Vec2 screenPt, const GameObject* go, bool rayCastAll) {
    RaycastHit hit;
    return IsScreenPointHitGameObject(screenPt, go, Camera::Main(), hit, rayCastAll);
}
bool ToolUtils::IsScreenPointHitGameObject(Vec2 screenPt, const GameObject* go, RaycastHit& hitInfo,
                                           bool rayCastAll) {
    return IsScreenPointHitGameObject(screenPt, go, Camera::Main(), hitInfo, rayCastAll);
}
bool ToolUtils::IsWorldPointHitGameObject(Vec3 worldPoint, const GameObject* go, Camera* camera,
                                          RaycastHit& hitInfo, bool rayCastAll) {
    hitInfo = RaycastHit{};
    if (!camera || !go) return false;
    const Vec3 origin = camera->GetTransform().Position();
    const Vec3 d = worldPoint - origin;
    const float len = glm::length(d);
    // The ray starts at the camera and is not cut off at worldPoint, so a collider beyond the
    // point also counts. For d = (0, 0, 5) the direction is (0, 0, 1); a point at the camera
    // itself has length 0 and gets a zero direction instead of a division by zero.
    Ray ray{origin, len > 0 ? d / len : Vec3(0)};
    return RayHitsObject(ray, go, hitInfo, rayCastAll);
}
bool ToolUtils::IsWorldPointHitGameObject(Vec3 worldPoint, const GameObject* go, Camera* camera,
                                          bool rayCastAll) {
    RaycastHit hit;
    return IsWorldPointHitGameObject(worldPoint, go, camera, hit, rayCastAll);
}
bool ToolUtils::IsWorldPointHitGameObject(Vec3 worldPoint, const GameObject* go, bool rayCastAll) {
    RaycastHit hit;
    return IsWorldPointHitGameObject(worldPoint, go, Camera::Main(), hit, rayCastAll);
}
bool ToolUtils::IsWorldPointHitGameObject(Vec3 worldPoint, const GameObject* go,
                                          RaycastHit& hitInfo, bool rayCastAll) {
    return IsWorldPointHitGameObject(worldPoint, go, Camera::Main(), hitInfo, rayCastAll);
}

// ---- time, random numbers, clicks and links ----

std::string ToolUtils::GetSystemYMDHMS() {
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections: tm_mon 2 prints as "03".
    // The zero-padded fields run from year to second, so comparing two texts as strings orders
    // them by time.
    const std::tm t = Clock::LocalNow();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

int ToolUtils::RandomInt(int count) {
    return Random::Range(0, count);
}

// The first call for a key passes. A refused call does not move the stored time, so steady tapping
// cannot hold the key shut: with t = 0.5 and a click accepted at 10.0, one at 10.3 is refused and
// one at 10.6 passes. Callers using the same key block each other.
bool ToolUtils::CanClick(const std::string& key, float t) {
    const float now = Time::RealtimeSinceStartup();
    auto it = s_canClickLastTimeMap.find(key);
    if (it == s_canClickLastTimeMap.end()) {
        s_canClickLastTimeMap.emplace(key, now);
        return true;
    }
    if (now - it->second > t) {
        it->second = now;
        return true;
    }
    return false;
}

bool ToolUtils::OpenURL(const std::string& url) {
    return UrlOpener::Open(url);
}

// ---- text forms of vectors ----

namespace {

float ParsePart(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    float v = 0;
    // from_chars ignores the locale, so the decimal sign is a dot on every device. It takes no
    // leading plus: "+1" gives 0, as do empty text and a number out of range.
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole part must be the number: "1.5x" is no number.
    if (ec != std::errc() || ptr == s.data() || ptr != s.data() + s.size()) return 0;
    return v;
}

// The half-open range [from, to), cut to the text. A range that is empty or starts past the end
// gives empty text, which ParsePart turns into 0, where substr could throw.
std::string_view Between(std::string_view s, size_t from, size_t to) {
    if (from >= s.size() || to <= from) return {};
    return s.substr(from, std::min(to, s.size()) - from);
}

}  // namespace

Vec2 ToolUtils::ParsePositionString(std::string_view str) {
    const size_t comma = str.find(',');
    if (comma == std::string_view::npos || comma == 0) return Vec2(0);
    // The first and last characters are dropped unseen as brackets: "(1.5,2)" has its comma at 4
    // and gives "1.5" and "2". Text without brackets loses real digits. A space after the comma is
    // trimmed by ParsePart.
    return {ParsePart(Between(str, 1, comma)), ParsePart(Between(str, comma + 1, str.size() - 1))};
}

Vec2 ToolUtils::ParseVector2String(std::string_view str) {
    const size_t comma = str.find(',');
    if (comma == std::string_view::npos) return Vec2(0);
    // Starts two past the comma, so the text must have a space there: "(1.5, 2.0)" has its comma
    // at 4 and reads y from 6. Use ParsePositionString for text without the space.
    return {ParsePart(Between(str, 1, comma)), ParsePart(Between(str, comma + 2, str.size() - 1))};
}

Vec3 ToolUtils::ParseVector3String(std::string_view str) {
    const size_t c1 = str.find(',');
    if (c1 == std::string_view::npos) return Vec3(0);
    const size_t c2 = str.find(',', c1 + 1);
    if (c2 == std::string_view::npos) return Vec3(0);
    // For "(1, 2, 3)" the commas are at 2 and 5, and the parts start at 1, 4 and 7. A part that is
    // no number becomes 0 while the others keep their values.
    return {ParsePart(Between(str, 1, c1)), ParsePart(Between(str, c1 + 2, c2)),
            ParsePart(Between(str, c2 + 2, str.size() - 1))};
}

// ---- files and texts ----

std::string ToolUtils::CreateFileName(const std::string& path, int no, const std::string& suffix,
                                      int minDigits) {
    // The sign is kept apart so that the padding covers digits alone: -7 with minDigits 3 gives
    // "-007". Longer numbers are not cut: 1234 stays "1234".
    std::string digits = std::to_string(no < 0 ? -no : no);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    return path + (no < 0 ? "-" : "") + digits + suffix;
}

std::vector<std::string> ToolUtils::CreateFileList(const std::string& path, int count,
                                                   const std::string& suffix, int startNo,
                                                   int minDigits) {
    std::vector<std::string> out;
    // count is the last number, included, and not the length of the list: startNo 3 with count 5
    // gives 3, 4 and 5. A startNo above count gives an empty list.
    for (int n = startNo; n <= count; ++n)
        out.push_back(CreateFileName(path, n, suffix, minDigits));
    return out;
}

std::string ToolUtils::GetWritableFolderPath(const std::string& folder) {
    // A folder name from a caller must not climb out of the data folder.
    if (!folder.empty() && !Resources::IsSafePath(folder)) {
        Log::Error("GetWritableFolderPath: refused folder name");
        return "";
    }
    const std::string base = Application::PersistentDataPath();
    const std::string full = base + "/" + folder;
    std::error_code ec;
    // The error code keeps a failed creation from throwing; the path is returned either way. An
    // empty folder yields the data folder itself with a slash at the end.
    std::filesystem::create_directories(full, ec);
    return full;
}

std::string ToolUtils::ReadFileAllText(const std::string& fullPath) {
    // An address and a local path fail differently: a failed fetch logs a warning and returns
    // empty text, while a file that cannot be opened throws. The fetch also blocks the calling
    // thread, for up to kReadWebTimeoutMs.
    if (fullPath.find("://") != std::string::npos) {
        std::string error;
        std::optional<std::string> body = HttpGet::Fetch(fullPath, kReadWebTimeoutMs, error);
        if (!body) {
            Log::Warning("ReadFileAllText: " + error);
            return "";
        }
        return std::move(*body);
    }
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) throw std::runtime_error("ReadFileAllText: cannot open " + fullPath);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string ToolUtils::Md5(std::string_view input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(input.data(), input.size(), digest, &len, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High half first, in capitals: the byte 0x3C becomes "3C". The 16 bytes of an MD5 digest
        // make 32 characters, and text compared with this must use capitals too.
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

void ToolUtils::AnsiFree::operator()(char* p) const {
    std::free(p);
}

ToolUtils::AnsiString ToolUtils::CreateAnsi(std::string_view str) {
    // malloc pairs with the free in AnsiFree, which the returned AnsiString runs. The extra byte
    // holds the closing zero, since a string_view need not end in one.
    auto* copy = static_cast<char*>(std::malloc(str.size() + 1));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, str.data(), str.size());
    copy[str.size()] = '\0';
    return AnsiString(copy);
}

std::string ToolUtils::AnsiToStr(const char* ptr) {
    // Reads up to the first zero byte, so text with a zero inside comes back shortened after
    // CreateAnsi.
    return ptr ? std::string(ptr) : std::string();
}

// ---- platform stubs ----

void ToolUtils::ShowMessageBox(const std::string& /*titleAndMessage*/) {}
// Joins the two texts with "|" for the one-string form, whose body is empty, so nothing is shown.
void ToolUtils::ShowMessageBox(const std::string& title, const std::string& message) {
    ShowMessageBox(title + "|" + message);
}
void ToolUtils::ShowMessageBoxYesNo(const std::string& /*titleAndMessage*/, int /*callbackTag*/,
                                    const OnActionCallbackDelegate& /*callback*/) {}
// Ends in the empty one-string form as well: callback is not run, so no game step may wait for its
// answer.
void ToolUtils::ShowMessageBoxYesNo(const std::string& title, const std::string& message,
                                    int callbackTag, const OnActionCallbackDelegate& callback) {
    ShowMessageBoxYesNo(title + "|" + message, callbackTag, callback);
}
