/*
 * A press makes the JellyObject on the same game object jump with Force, and only then raises
 * Pokes and redraws the label; releases, and presses without a jelly, leave the count unchanged.
 */
#include "effects/components/JellyPoke.h"

#include <fmt/format.h>

#include "engine/render/Render.h"

namespace effects {

void JellyPoke::Describe(engine::TypeBuilder<JellyPoke>& t) {
    t.Setting("Force", &JellyPoke::Force).Setting("Label", &JellyPoke::Label);
}

void JellyPoke::Start() {
    ShowCount();
}

void JellyPoke::ShowCount() {
    if (Label) Label->Text = fmt::format("Pokes: {}  戳了: {}", Pokes, Pokes);
}

void JellyPoke::OnPress(bool pressed) {
    if (!pressed) return;
    auto* jelly = GetComponent<JellyObject>();
    if (!jelly) return;
    jelly->Jump(Force);
    ++Pokes;
    ShowCount();
}

}  // namespace effects

ENGINE_REGISTER(effects::JellyPoke)
