/*
 * Builds alpha, colour and width tweens by giving Tweens::To a getter and a setter for the widget.
 * Both go through a Ref, so a tween that outlives its widget writes nothing. The returned tween
 * can be chained further, for instance with OnComplete.
 */
#pragma once
// Tweens of widget values, targeted at the widget so Tweens::Kill(widget) stops them.
#include "engine/tween/Tween.h"
#include "engine/ui/UIWidget.h"

namespace fwui {

inline engine::Tween AlphaTo(engine::UIWidget& w, float alpha, float duration) {
    engine::Ref<engine::UIWidget> ref(&w);
    return engine::Tweens::To<float>([ref] { return ref ? ref->Alpha() : 0.0f; },
                                     [ref](float a) {
                                         if (ref) ref->SetAlpha(a);
                                     },
                                     alpha, duration)
        .SetTarget(&w);
}

// Drives all four channels, so it competes with a running AlphaTo on the same widget unless one is
// killed first.
inline engine::Tween ColorTo(engine::UIWidget& w, const engine::Color& c, float duration) {
    engine::Ref<engine::UIWidget> ref(&w);
    return engine::Tweens::To<engine::Color>(
               [ref] { return ref ? ref->GetColor() : engine::Color::White(); },
               [ref](engine::Color v) {
                   if (ref) ref->SetColor(v);
               },
               c, duration)
        .SetTarget(&w);
}

inline engine::Tween WidthTo(engine::UIWidget& w, int width, float duration) {
    engine::Ref<engine::UIWidget> ref(&w);
    return engine::Tweens::To<float>([ref] { return ref ? float(ref->Width()) : 0.0f; },
                                     [ref](float v) {
                                         // Widths are whole numbers: a step of 101.5 is set as
                                         // 102, where a plain cast would give 101.
                                         if (ref) ref->SetWidth(int(std::lround(v)));
                                     },
                                     float(width), duration)
        .SetTarget(&w);
}

}  // namespace fwui
