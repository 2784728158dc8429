#pragma once
// The gem unlock of a locked puppy: its price, "Buy" and "Close". At most one is open at a
// time. A purchase is three saved steps (a note of the purchase, the unlock, the gems), so a
// process killed between them is finished on the next start of the yard: a puppy is never
// had for free and gems are never taken for nothing.
#include <optional>
#include <string>

#include "engine/core/Core.h"
#include "framework/ui/PopupBoxBase.h"
#include "home/world/MainScene.h"

namespace engine {
class UILabel;
}
namespace game_model {
class Animal;
}
class DragObject;

class UIUnLock : public PopupBoxBase {
    ENGINE_COMPONENT(UIUnLock, PopupBoxBase)
public:
    static constexpr const char* kTemplate = "UI/Game/Prefabs/UIUnLock";
    static constexpr const char* kParentPath = "UI Root/Screen_Center";
    static constexpr int kShortOfGemsTextId = 1002;
    static constexpr int kNoInternetTextId = 1063;
    // The saved note of a purchase under way: "key:price:gems before".
    static constexpr const char* kPendingKey = "[UnlockPending]";

    // Raised with the price once the popup has hidden after a purchase; the yard takes the
    // gems through its info box there.
    static inline engine::Event<void(int)>& OnLockBuy = MainScene::OnLockBuy;

    engine::Ref<DragObject> BtnClose;
    engine::Ref<DragObject> BtnBuy;
    engine::Ref<engine::UILabel> Desc;
    engine::Ref<engine::UILabel> CoinNum;

    // Opens the popup unless one is open (or still hiding); null when nothing was opened.
    static UIUnLock* Show();
    // A popup is open or hiding; cleared when it has hidden, and a weak handle, so one that
    // dies with its page never keeps the next page's from opening.
    static bool bShow() { return static_cast<bool>(sOpen); }

    bool OnClose(DragObject* sender);
    bool OnBuy(DragObject* sender);

    // ---- the purchase, step by step ----
    struct Pending {
        int key = 0;
        int price = 0;
        int gemsBefore = 0;
    };
    static std::optional<Pending> ReadPending();
    static void BeginPurchase(const Pending& p);
    static void SaveUnlock(int key);
    // The gems are taken unless the total already shows them gone; then the note is dropped.
    static void FinishPurchase(const Pending& p);
    // Ends a purchase that a killed process left half done.
    static void FinishPendingUnlock();

    static void Describe(engine::TypeBuilder<UIUnLock>& t);

protected:
    void SuperAwake() override;
    void SuperStart() override;

private:
    static game_model::Animal* Concerned();
    static int PriceOf(const game_model::Animal* ani);
    void HideAndRelease(std::function<void()> then);
    static inline engine::Ref<UIUnLock> sOpen;
};
