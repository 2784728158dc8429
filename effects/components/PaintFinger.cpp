/*
 * Turns the frame's touches into marks on the board: a dot where a finger lands, then a line from
 * its previous position for each move. Last position and colour are kept per finger id, so several
 * strokes can grow at once, and both are dropped when the touch ends or is cancelled.
 */
#include "effects/components/PaintFinger.h"

#include "engine/input/Input.h"

namespace effects {

void PaintFinger::Describe(engine::TypeBuilder<PaintFinger>& t) {
    t.Setting("Board", &PaintFinger::Board)
        .Setting("Palette", &PaintFinger::Palette)
        .Setting("BrushScale", &PaintFinger::BrushScale);
}

void PaintFinger::Update() {
    if (!Board) return;
    for (const auto& touch : engine::Input::Touches()) {
        const engine::Vec3 at(touch.position, 0);
        switch (touch.phase) {
            case engine::TouchPhase::Began: {
                // Three colours give strokes 0, 1, 2, then 0 again; an empty palette must not
                // reach the modulo by zero.
                const engine::Color c =
                    Palette.empty() ? engine::Color::White() : Palette[mNext++ % Palette.size()];
                mColor[touch.fingerId] = c;
                mLast[touch.fingerId] = touch.position;
                Board->DrawPoint(at, c, BrushScale);
                break;
            }
            case engine::TouchPhase::Moved: {
                const auto last = mLast.find(touch.fingerId);
                const engine::Color c =
                    mColor.count(touch.fingerId) ? mColor[touch.fingerId] : engine::Color::White();
                // No start was recorded for this finger, for instance because the board was unset
                // then: begin with a dot.
                if (last == mLast.end())
                    Board->DrawPoint(at, c, BrushScale);
                else
                    Board->DrawLine(engine::Vec3(last->second, 0), at, c, BrushScale);
                mLast[touch.fingerId] = touch.position;
                break;
            }
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled:
                mLast.erase(touch.fingerId);
                mColor.erase(touch.fingerId);
                break;
            case engine::TouchPhase::Stationary:
                break;
        }
    }
}

}  // namespace effects

ENGINE_REGISTER(effects::PaintFinger)
