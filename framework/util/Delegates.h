#pragma once
// Callback types the game's pages and popups pass around.
#include <functional>

using ED_Void = std::function<void()>;
using ED_Void_I = std::function<void(int)>;
using ED_Void_B = std::function<void(bool)>;
