#pragma once
// Scene script of the paint demo: every finger paints a stroke on a board, each new stroke
// in the next colour of the palette.
#include <map>
#include <vector>

#include "effects/components/PaintBoard.h"
#include "engine/core/Core.h"

namespace effects {

class PaintFinger : public engine::Component {
    ENGINE_COMPONENT(PaintFinger, engine::Component)
public:
    engine::Ref<PaintBoardBase> Board;
    std::vector<engine::Color> Palette{engine::Color(1, 0.45f, 0.35f, 1)};
    engine::Vec2 BrushScale{1, 1};

    void Update() override;
    static void Describe(engine::TypeBuilder<PaintFinger>& t);

private:
    std::map<int, engine::Vec2> mLast;
    std::map<int, engine::Color> mColor;
    size_t mNext = 0;
};

}  // namespace effects
