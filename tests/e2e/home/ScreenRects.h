#pragma once
// Where things land on the page, in pixels from the bottom-left: a widget through the camera
// that draws its layer, a model through the main camera. For layout checks at several
// window shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace engine {
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "[" << r.x << ".." << r.XMax() << " x " << r.y << ".." << r.YMax() << "]";
}
}  // namespace engine

namespace layout_test {

// The box round screen points (their x and y); empty for none.
inline engine::Rect RectAround(const std::vector<engine::Vec3>& points) {
    if (points.empty()) return {};
    engine::Vec2 mn(std::numeric_limits<float>::max()), mx(std::numeric_limits<float>::lowest());
    for (const engine::Vec3& p : points) {
        mn = glm::min(mn, engine::Vec2(p));
        mx = glm::max(mx, engine::Vec2(p));
    }
    return engine::Rect::FromMinMax(mn, mx);
}

inline engine::Rect Page() {
    return {0, 0, float(engine::Screen::Width()), float(engine::Screen::Height())};
}

// Wholly on the page, give or take a pixel of rounding.
inline bool OnPage(const engine::Rect& r) {
    return Page().Expanded(1).Contains(r);
}

// A widget's rectangle as drawn; empty when the object has no widget or no camera shows it.
inline engine::Rect WidgetRect(const engine::GameObject* go) {
    if (go == nullptr) return {};
    const auto* w = go->GetComponent<engine::UIWidget>();
    engine::Camera* cam = engine::Camera::LastShowing(go->Layer());
    if (w == nullptr || cam == nullptr) return {};
    std::vector<engine::Vec3> corners;
    for (const engine::Vec3& c : w->WorldCorners()) corners.push_back(cam->WorldToScreenPoint(c));
    return RectAround(corners);
}

// The corners of a world box through the main camera.
inline void AddBoxCorners(const engine::Bounds& b, std::vector<engine::Vec3>& out) {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr) return;
    const engine::Vec3 mn = b.Min(), mx = b.Max();
    for (int i = 0; i < 8; ++i)
        out.push_back(cam->WorldToScreenPoint(
            engine::Vec3(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z)));
}

// The box round every renderer below `root` (itself included), through the main camera.
inline engine::Rect ModelRect(const engine::GameObject& root) {
    std::vector<engine::Vec3> corners;
    for (const engine::Renderer* ren : root.GetComponentsInChildren<engine::Renderer>())
        AddBoxCorners(ren->Bounds(), corners);
    return RectAround(corners);
}

struct Placed {
    std::string name;
    engine::Rect rect;
};

// Every part is on the page and no two overlap.
inline void ExpectApart(const std::vector<Placed>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(OnPage(parts[i].rect))
            << parts[i].name << " " << parts[i].rect << " is not wholly on the page of "
            << engine::Screen::Width() << "x" << engine::Screen::Height();
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i].rect.Overlaps(parts[j].rect))
                << parts[i].name << " " << parts[i].rect << " overlaps " << parts[j].name << " "
                << parts[j].rect;
    }
}

}  // namespace layout_test
