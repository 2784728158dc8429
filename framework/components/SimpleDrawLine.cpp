/*
 * Keeps a static list of named lines with their animation state, and restyles them by name. Create
 * has to come first for a name: the calls that alter a line log an error and change nothing when
 * the name is unknown. PlayTexFlow, and SetColor with a positive duration, only store state in the
 * line's LineInfo; Update later carries that state onto the line frame by frame. Width, cap and
 * instant colour changes redraw the line at once instead. Create also makes the object that
 * carries this component, since flow and fades advance only in its Update.
 */
#include "framework/components/SimpleDrawLine.h"

#include <algorithm>

#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"

using namespace engine;

namespace {
constexpr const char* kLineTexture = "Effect/Line/Line";
constexpr const char* kCapTexture = "Effect/Line/Cap";
constexpr const char* kStartCapTexture = "Effect/Line/Start";
constexpr const char* kEndCapTexture = "Effect/Line/End";
}  // namespace

void SimpleDrawLine::LoadTextures() {
    mLineMaterial = Resources::Load<Texture>(kLineTexture);
    mCapMaterial = Resources::Load<Texture>(kCapTexture);
    mEndCapTex = Resources::Load<Texture>(kEndCapTexture);
    mStartCapTex = Resources::Load<Texture>(kStartCapTexture);
    // The end-cap style the lines ask for: the start and end pictures at either end.
    VectorLine::SetEndCap(s_end_cap_name, EndCap::Both, kStartCapTexture, kEndCapTexture, 1.0f);
}

// A linear search by name. The pointer leads into the vector's storage, so it must not be kept
// across Create, which may reallocate, or Clear.
SimpleDrawLine::LineInfo* SimpleDrawLine::Get(const std::string& lineName) {
    for (auto& [name, info] : mLines)
        if (name == lineName) return &info;
    return nullptr;
}

std::vector<std::string> SimpleDrawLine::Names() {
    std::vector<std::string> out;
    for (const auto& entry : mLines) out.push_back(entry.first);
    return out;
}

const SimpleDrawLine::LineInfo* SimpleDrawLine::Find(const std::string& lineName) {
    return Get(lineName);
}

bool SimpleDrawLine::CheckLine(const std::string& lineName) {
    if (Get(lineName)) return true;
    Log::Error(lineName + " 未被创建，请先使用 Create 方法创建！！");
    return false;
}

void SimpleDrawLine::Create(const std::string& lineName) {
    // Looked up on every Create, even for a name already taken, so a driver that can no longer be
    // found is replaced while the static registry carries on.
    if (!GameObject::Find(s_control_gameobject_name)) {
        GameObject* driver = GameObject::Create(s_control_gameobject_name);
        driver->AddComponent<SimpleDrawLine>();
    }
    // Runs before the first line is made, so the end-cap style is registered by the time
    // OpenLineCap can ask for it.
    if (mIsFirstRun) {
        LoadTextures();
        mIsFirstRun = false;
    }
    if (Get(lineName)) {
        Log::Info("已经存在了名字为：" + lineName + " 的线！");
        return;
    }
    // The LineInfo defaults apply from here: the texture flows at speed 1 until StopTexFlow or
    // PlayTexFlow says otherwise.
    LineInfo info;
    // Alpha 1 of 255: the line waits practically invisible until shown.
    const Color start(1.0f, 128 / 255.0f, 1.0f, 1 / 255.0f);
    info.Line = VectorLine::Create(lineName, {}, 3.0f, start, LineType::Continuous, kLineTexture);
    info.Line->TextureScale = 1.0f;
    mLines.emplace_back(lineName, std::move(info));
}

void SimpleDrawLine::Draw(const std::string& lineName, const std::vector<Vec3>& points) {
    if (!CheckLine(lineName)) return;
    LineInfo* info = Get(lineName);
    info->Line->SetPoints(points);
    info->Line->Draw();
}

void SimpleDrawLine::Show(const std::string& lineName, float duration) {
    if (!CheckLine(lineName)) return;
    // Only alpha is replaced. During a running fade this reads the colour reached so far, so the
    // new fade starts there without a jump, but the earlier target's red, green and blue are
    // dropped.
    Color c = Get(lineName)->Line->GetColor();
    c.a = 1;
    SetColor(lineName, c, duration);
}

void SimpleDrawLine::Hide(const std::string& lineName, float duration) {
    if (!CheckLine(lineName)) return;
    Color c = Get(lineName)->Line->GetColor();
    c.a = 0;
    SetColor(lineName, c, duration);
}

void SimpleDrawLine::SetColor(const std::string& lineName, const Color& color, float duration) {
    if (!CheckLine(lineName)) return;
    LineInfo* info = Get(lineName);
    if (duration <= 0) {
        info->Line->SetColor(color);
        // Ends a fade still in progress; otherwise the next Update would overwrite the colour just
        // set.
        info->IsClosingToDestColor = false;
        info->Line->Draw();
        return;
    }
    info->StartColor = info->Line->GetColor();
    info->DestColor = color;
    info->Duration = duration;
    info->Elapse = 0;
    info->IsClosingToDestColor = true;
}

void SimpleDrawLine::SetWidth(const std::string& lineName, float width) {
    if (!CheckLine(lineName)) return;
    Get(lineName)->Line->SetWidth(width);
    Get(lineName)->Line->Draw();
}

void SimpleDrawLine::PlayTexFlow(const std::string& lineName, float speed) {
    if (!CheckLine(lineName)) return;
    LineInfo* info = Get(lineName);
    info->IsFlowing = true;
    info->FlowingSpeed = speed;
}

void SimpleDrawLine::StopTexFlow(const std::string& lineName) {
    if (!CheckLine(lineName)) return;
    // The offset and speed are kept, so the texture freezes where it stands.
    Get(lineName)->IsFlowing = false;
}

void SimpleDrawLine::OpenLineCap(const std::string& lineName) {
    if (!CheckLine(lineName)) return;
    Get(lineName)->Line->SetEndCapName(s_end_cap_name);
    Get(lineName)->Line->Draw();
}

void SimpleDrawLine::CloseLineCap(const std::string& lineName) {
    if (!CheckLine(lineName)) return;
    Get(lineName)->Line->SetEndCapName("");
    Get(lineName)->Line->Draw();
}

void SimpleDrawLine::Clear() {
    // The lines are destroyed while the entries still hold their handles; emptying the list first
    // would lose them.
    for (auto& entry : mLines) VectorLine::Destroy(entry.second.Line);
    mLines.clear();
}

void SimpleDrawLine::Update() {
    const float dt = Time::DeltaTime();
    for (auto& [name, info] : mLines) {
        if (!info.Line) continue;
        // The colour and the texture offset are baked into the line's mesh: a frame that
        // changes either draws the line again.
        bool changed = false;
        // A zero step, as when the game's time is paused, skips the redraw.
        if (info.IsFlowing && info.FlowingSpeed * dt != 0) {
            info.Line->TextureOffset += info.FlowingSpeed * dt;
            changed = true;
        }
        if (info.IsClosingToDestColor) {
            changed = true;
            info.Elapse += dt;
            // The fraction of the fade done: with Duration 2 and Elapse 0.5, t is 0.25, so alpha
            // going from 0 to 1 stands at 0.25. The clamp makes a long last frame stop at
            // DestColor instead of passing it.
            const float t =
                std::clamp(info.Duration > 0 ? info.Elapse / info.Duration : 1.0f, 0.0f, 1.0f);
            const Color& a = info.StartColor;
            const Color& b = info.DestColor;
            info.Line->SetColor(Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t,
                                      a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t));
            // Tested after the colour is set, so the frame that reaches the end still applies and
            // draws the final colour.
            if (info.Duration <= info.Elapse) info.IsClosingToDestColor = false;
        }
        if (changed) info.Line->Draw();
    }
}

ENGINE_REGISTER(SimpleDrawLine)
