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

namespace layout_test {

struct ScreenRect {
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = std::numeric_limits<float>::lowest();

    void Add(const engine::Vec3& p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    bool Empty() const { return minX > maxX || minY > maxY; }
    bool Overlaps(const ScreenRect& o) const {
        return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY;
    }
    // Wholly on the page, give or take a pixel of rounding.
    bool OnPage() const {
        const float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
        return !Empty() && minX >= -1 && minY >= -1 && maxX <= w + 1 && maxY <= h + 1;
    }
};

inline std::ostream& operator<<(std::ostream& os, const ScreenRect& r) {
    return os << "[" << r.minX << ".." << r.maxX << " x " << r.minY << ".." << r.maxY << "]";
}

// A widget's rectangle as drawn; empty when the object has no widget or no camera shows it.
inline ScreenRect WidgetRect(const engine::GameObject* go) {
    ScreenRect r;
    if (go == nullptr) return r;
    const auto* w = go->GetComponent<engine::UIWidget>();
    engine::Camera* cam = engine::Camera::LastShowing(go->Layer());
    if (w == nullptr || cam == nullptr) return r;
    for (const engine::Vec3& c : w->WorldCorners()) r.Add(cam->WorldToScreenPoint(c));
    return r;
}

// The box round every renderer below `root` (itself included), through the main camera.
inline ScreenRect ModelRect(const engine::GameObject& root) {
    ScreenRect r;
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr) return r;
    for (const engine::Renderer* ren : root.GetComponentsInChildren<engine::Renderer>()) {
        const engine::Bounds b = ren->Bounds();
        const engine::Vec3 mn = b.Min(), mx = b.Max();
        for (int i = 0; i < 8; ++i)
            r.Add(cam->WorldToScreenPoint(
                engine::Vec3(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z)));
    }
    return r;
}

struct Placed {
    std::string name;
    ScreenRect rect;
};

// Every part is on the page and no two overlap.
inline void ExpectApart(const std::vector<Placed>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(parts[i].rect.OnPage())
            << parts[i].name << " " << parts[i].rect << " is not wholly on the page of "
            << engine::Screen::Width() << "x" << engine::Screen::Height();
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i].rect.Overlaps(parts[j].rect))
                << parts[i].name << " " << parts[i].rect << " overlaps " << parts[j].name << " "
                << parts[j].rect;
    }
}

}  // namespace layout_test
