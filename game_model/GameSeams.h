#pragma once
// What GameManager calls on pieces of a page that other parts of the game provide. Each is
// an abstract component the real one derives; while a page has none, the call falls back or
// does nothing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"

namespace game_model {

// Seam: the page's hint bubble; each page root registers its own in GameManager::mDialogBox.
class HintBubble : public engine::Component {
    ENGINE_COMPONENT(HintBubble, engine::Component)
public:
    // Shows text for time seconds; with tapToHide a tap hides it sooner.
    virtual void Show(const std::string& text, float time, bool tapToHide) = 0;
};

// Seam: the home world's info box with its gem counter; GameManager::AddGem finds the first
// one in the loaded scenes, which flies the gems from start and adds them on arrival.
class GemReceiver : public engine::Component {
    ENGINE_COMPONENT(GemReceiver, engine::Component)
public:
    virtual void AddGem(engine::GameObject* start, int count) = 0;
};

}  // namespace game_model
