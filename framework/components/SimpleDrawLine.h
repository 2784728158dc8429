#pragma once
// Named, textured lines over the engine's vector lines, addressed by name only. A hidden
// driver object advances each line's texture flow and colour fade every frame with the
// game's scaled time, and draws the line again whenever what it shows changed. Lines stay
// registered until Clear, across scene changes too.
// Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Core.h"
#include "engine/fx/VectorLine.h"

namespace engine {
class Texture;
}

class SimpleDrawLine : public engine::Component {
    ENGINE_COMPONENT(SimpleDrawLine, engine::Component)
public:
    struct LineInfo {
        std::shared_ptr<engine::VectorLine> Line;
        bool IsFlowing = true;
        float FlowingSpeed = 1;
        bool IsClosingToDestColor = false;
        engine::Color StartColor{1, 1, 1, 1};
        engine::Color DestColor{1, 1, 1, 1};
        float Duration = 1;
        float Elapse = 0;
    };

    static inline const std::string s_control_gameobject_name = "_SimpleDrawLine_";
    static inline const std::string s_end_cap_name = "SimpleDrawLineEndCap";

    static void Create(const std::string& lineName);
    static void Draw(const std::string& lineName, const std::vector<engine::Vec3>& points);
    static void Show(const std::string& lineName, float duration);
    static void Hide(const std::string& lineName, float duration);
    static void SetColor(const std::string& lineName, const engine::Color& color, float duration);
    static void SetWidth(const std::string& lineName, float width);
    static void PlayTexFlow(const std::string& lineName, float speed);
    static void StopTexFlow(const std::string& lineName);
    static void OpenLineCap(const std::string& lineName);
    static void CloseLineCap(const std::string& lineName);
    static void Clear();
    static bool CheckLine(const std::string& lineName);

    // The registered line, or null.
    static const LineInfo* Find(const std::string& lineName);
    // Registered names, in the order made.
    static std::vector<std::string> Names();

    void Update() override;
    static void Describe(engine::TypeBuilder<SimpleDrawLine>&) {}

private:
    static LineInfo* Get(const std::string& lineName);
    static void LoadTextures();

    // The registry, in insertion order.
    static inline std::vector<std::pair<std::string, LineInfo>> mLines;
    static inline bool mIsFirstRun = true;
    // Held for the process, as the lines are.
    static inline std::shared_ptr<engine::Texture> mLineMaterial, mCapMaterial, mStartCapTex,
        mEndCapTex;
};
