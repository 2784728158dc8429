#pragma once
// A character shop paid with the runner's coins: an item is unlocked once with coins, and
// the chosen item is the player object the controller shows on its next start.
#include <string>
#include <vector>

#include "activities/crossing/trazzle/TzlTypes.h"
#include "engine/core/Core.h"

namespace Trazzle {

class TzlShop : public engine::Component {
    ENGINE_COMPONENT(TzlShop, engine::Component)
public:
    static constexpr const char* kDefaultUnlockKey = "BimbleUnlock";

    int coinsLeft = 0;
    engine::Ref<engine::GameObject> coinsText;
    std::string coinsPlayerPrefs = "Coins";
    std::vector<Types::ShopItem> shopItems;
    int currentItem = 0;
    std::string playerPrefsName = "CurrentPlayer";
    engine::Color unselectedColor{0.6f, 0.6f, 0.6f, 1};
    engine::Color selectedColor{1, 1, 1, 1};
    engine::Color errorColor{1, 0, 0, 1};

    void Start() override;
    void BuyItem(int itemNumber);
    void SelectItem(int itemNumber);
    void UpdateItems();
    static void Describe(engine::TypeBuilder<TzlShop>& t);

private:
    bool ValidItem(int itemNumber) const;
};

}  // namespace Trazzle
