/*
 * Keeps the coins, the unlocked items and the chosen item in the preference store and mirrors them
 * on the item buttons. Start loads the saved values and separates the unlock keys, which has to
 * happen before UpdateItems reads lock states by key. BuyItem pays for an item and chooses it,
 * SelectItem only chooses, and UpdateItems repaints the buttons.
 */
#include "activities/crossing/trazzle/TzlShop.h"

#include "activities/crossing/trazzle/TzlGameController.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UIGui.h"

ENGINE_REGISTER(Trazzle::TzlShop)

namespace Trazzle {

void TzlShop::Describe(engine::TypeBuilder<TzlShop>& t) {
    t.Setting("coinsLeft", &TzlShop::coinsLeft)
        .Setting("coinsText", &TzlShop::coinsText)
        .Setting("coinsPlayerPrefs", &TzlShop::coinsPlayerPrefs)
        .Setting("shopItems", &TzlShop::shopItems)
        .Setting("currentItem", &TzlShop::currentItem)
        .Setting("playerPrefsName", &TzlShop::playerPrefsName)
        .Setting("unselectedColor", &TzlShop::unselectedColor)
        .Setting("selectedColor", &TzlShop::selectedColor)
        .Setting("errorColor", &TzlShop::errorColor)
        .Method("BuyItem", &TzlShop::BuyItem)
        .Method("SelectItem", &TzlShop::SelectItem)
        .Method("UpdateItems", &TzlShop::UpdateItems);
}

bool TzlShop::ValidItem(int itemNumber) const {
    return itemNumber >= 0 && itemNumber < int(shopItems.size());
}

void TzlShop::Start() {
    auto& prefs = engine::PrefStore::Default();
    // The scene's own value serves as the default until something has been saved.
    coinsLeft = prefs.GetInt(coinsPlayerPrefs, coinsLeft);
    SetObjectText(coinsText.Get(), std::to_string(coinsLeft));
    currentItem = prefs.GetInt(playerPrefsName, currentItem);
    // Items left on the default key would share one unlock flag, so one purchase would open
    // them all: the first keeps the key, the others get their number after it.
    for (size_t i = 1; i < shopItems.size(); ++i)
        if (shopItems[i].playerPrefsName == kDefaultUnlockKey)
            shopItems[i].playerPrefsName = kDefaultUnlockKey + std::to_string(i);
    // With three items on the default key, the keys are now BimbleUnlock, BimbleUnlock1 and
    // BimbleUnlock2.
    UpdateItems();
}

void TzlShop::UpdateItems() {
    auto& prefs = engine::PrefStore::Default();
    for (size_t i = 0; i < shopItems.size(); ++i) {
        Types::ShopItem& item = shopItems[i];
        // A saved state wins over the scene's; 0 or less means locked.
        item.lockState = prefs.GetInt(item.playerPrefsName, item.lockState);
        if (!item.itemButton) continue;
        auto* image = item.itemButton->GetComponent<engine::gui::Image>();
        if (image) image->SetColor(unselectedColor);
        engine::Transform* price = item.itemButton->GetTransform().FindInAllChildren("TextPrice");
        if (item.lockState <= 0) {
            if (price) {
                price->GetGameObject().SetActive(true);
                SetObjectText(&price->GetGameObject(), std::to_string(item.costToUnlock));
            }
        } else {
            if (price) price->GetGameObject().SetActive(false);
            // A chosen item that is still locked keeps the unselected colour, and a currentItem
            // out of range highlights nothing.
            if (int(i) == currentItem && image) image->SetColor(selectedColor);
        }
    }
}

void TzlShop::BuyItem(int itemNumber) {
    if (!ValidItem(itemNumber)) return;
    Types::ShopItem& item = shopItems[size_t(itemNumber)];
    auto& prefs = engine::PrefStore::Default();
    // An unlocked item skips the payment, so buying it again just chooses it.
    if (item.lockState <= 0) {
        // The exact price is enough: 100 coins for an item costing 100 leave 0. With fewer,
        // nothing is stored and the choice stays as it was.
        if (coinsLeft < item.costToUnlock) {
            UpdateItems();
            return;
        }
        item.lockState = 1;
        prefs.SetInt(item.playerPrefsName, 1);
        coinsLeft -= item.costToUnlock;
        SetObjectText(coinsText.Get(), std::to_string(coinsLeft));
        prefs.SetInt(coinsPlayerPrefs, coinsLeft);
    }
    currentItem = itemNumber;
    prefs.SetInt(playerPrefsName, currentItem);
    UpdateItems();
}

void TzlShop::SelectItem(int itemNumber) {
    // Choosing is for unlocked items only: a locked one is bought through BuyItem.
    if (!ValidItem(itemNumber) || shopItems[size_t(itemNumber)].lockState <= 0) return;
    // The button colours follow only when UpdateItems next runs.
    currentItem = itemNumber;
    engine::PrefStore::Default().SetInt(playerPrefsName, currentItem);
}

}  // namespace Trazzle
