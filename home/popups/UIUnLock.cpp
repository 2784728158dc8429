/*
 * Sells the unlock of the currently selected animal for gems. Show creates the popup, SuperAwake
 * binds its buttons, and OnBuy either reports a shortage or writes the purchase note and the
 * unlock, then hides. Only after hiding does it raise the price to the listeners and let
 * FinishPurchase settle the gems and delete the note. FinishPendingUnlock runs the same last steps
 * from a note found at start-up.
 */
#include "home/popups/UIUnLock.h"

#include <charconv>

#include "engine/store/PrefStore.h"
#include "engine/ui/UI.h"
#include "framework/services/AdNetwork.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/Animal.h"
#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "game_model/tables/AniTemplate.h"
#include "home/puppy/MainAniAI.h"

ENGINE_REGISTER(UIUnLock)

using game_model::GameManager;
using game_model::UserData;

namespace {

bool NetworkReachable() {
    const std::shared_ptr<AdNetwork> network = AdNetwork::Current();
    return network && network->IsReachable();
}

std::string LockKey(int key) {
    return "Lock_" + std::to_string(key);
}

}  // namespace

void UIUnLock::Describe(engine::TypeBuilder<UIUnLock>& /*t*/) {}

UIUnLock* UIUnLock::Show() {
    if (bShow()) return nullptr;
    engine::GameObject* parent = engine::GameObject::Find(kParentPath);
    engine::GameObject* go = ToolUtils::InstantiatePrefab(kTemplate, parent, true);
    if (go == nullptr) return nullptr;
    auto* popup = go->AddComponent<UIUnLock>();
    // Set before the popup is shown, so a second call finds it open and returns null.
    sOpen = popup;
    popup->PopupBoxBase::Show(0, [] {});
    return popup;
}

void UIUnLock::SuperAwake() {
    PopupBoxBase::SuperAwake();
    mMaskAlpha = 0.01f;
    engine::GameObject* go = &GetGameObject();
    BtnClose = ToolUtils::FindComponent<DragObject>(go, "Close");
    BtnBuy = ToolUtils::FindComponent<DragObject>(go, "Buy");
    if (BtnClose) BtnClose->OnClick.Add([this](DragObject* s) { return OnClose(s); }, this);
    if (BtnBuy) BtnBuy->OnClick.Add([this](DragObject* s) { return OnBuy(s); }, this);
    Desc = ToolUtils::FindComponent<engine::UILabel>(go, "desc");
    CoinNum = ToolUtils::FindComponent<engine::UILabel>(go, "Num");
}

void UIUnLock::SuperStart() {
    PopupBoxBase::SuperStart();
    if (CoinNum) CoinNum->SetText(std::to_string(PriceOf(Concerned())));
}

// Null when nothing is selected or the selection is not an Animal; PriceOf turns that into a price
// of 0.
game_model::Animal* UIUnLock::Concerned() {
    return dynamic_cast<game_model::Animal*>(GameManager::Instance().CurSelectAni.Get());
}

int UIUnLock::PriceOf(const game_model::Animal* ani) {
    const auto* row = ani != nullptr ? ani->Template() : nullptr;
    return row != nullptr ? row->Coin : 0;
}

void UIUnLock::HideAndRelease(std::function<void()> then) {
    engine::Ref<UIUnLock> self(this);
    Hide(
        [self, then = std::move(then)] {
            // Cleared before then runs, so that callback may open a new popup. The comparison
            // keeps an old popup from clearing a newer one's handle.
            if (self && sOpen == self) sOpen = nullptr;
            if (then) then();
        },
        false);
}

bool UIUnLock::OnClose(DragObject* /*sender*/) {
    // A tap while the popup is already hiding must not start a second hide.
    if (IsHiding()) return false;
    engine::Ref<UIUnLock> self(this);
    HideAndRelease([self] {
        if (self) engine::Object::Destroy(&self->GetGameObject());
    });
    return false;
}

bool UIUnLock::OnBuy(DragObject* /*sender*/) {
    if (IsHiding()) return false;
    GameManager& gm = GameManager::Instance();
    game_model::Animal* ani = Concerned();
    const int gems = gm.QueryGemCount();
    const int price = PriceOf(ani);
    if (gems < price) {
        gm.ShowDialog(kShortOfGemsTextId, 3);
        HideAndRelease([] {
            if (!NetworkReachable()) GameManager::Instance().ShowDialog(kNoInternetTextId, 3);
        });
        return false;
    }
    // Nothing has been saved yet, so leaving here has no effect on the purchase and the popup
    // stays open.
    if (OnLockBuy.Empty() || ani == nullptr) return false;

    // The total before payment shows later whether a listener has paid. With 500 gems and a price
    // of 120, a total still at 500 means the 120 must be taken; 380 means it is done.
    const Pending p{ani->Key(), price, gems};
    if (auto* yardPuppy = dynamic_cast<MainAniAI*>(ani)) yardPuppy->Stage().SetNextStage("Idle");
    // The note goes first. With the unlock saved first, a process killed in between would leave an
    // unlocked puppy and no record of the gems owed.
    BeginPurchase(p);
    SaveUnlock(p.key);
    ani->OnPurchased();
    UiServices::PlaySoundEffect("Common:button");
    HideAndRelease([p] {
        OnLockBuy.Raise(p.price);
        FinishPurchase(p);
    });
    return false;
}

// ---- the purchase ------------------------------------------------------------------------------

std::optional<UIUnLock::Pending> UIUnLock::ReadPending() {
    const std::optional<std::string> saved = UserData::Instance().FindValue(kPendingKey);
    if (!saved) return std::nullopt;
    const std::string& text = *saved;
    Pending p;
    int* fields[] = {&p.key, &p.price, &p.gemsBefore};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < 3; ++i) {
        const auto [next, ec] = std::from_chars(at, end, *fields[i]);
        // The first two numbers must be followed by a colon and the third must end the text:
        // "3:120:500" gives key 3, price 120 and 500 gems before; "3:120" and "3:120:500x" are
        // rejected.
        if (ec != std::errc() || (i < 2 ? (next == end || *next != ':') : next != end)) {
            engine::Log::Warning("UIUnLock: a damaged purchase note is dropped: " + text);
            // An empty Pending (key 0) means a damaged note, while nullopt means there is none.
            // The caller needs the difference to delete the damaged one.
            return Pending{};
        }
        at = next + 1;
    }
    return p;
}

void UIUnLock::BeginPurchase(const Pending& p) {
    UserData::Instance().SetValue(
        kPendingKey,
        std::to_string(p.key) + ":" + std::to_string(p.price) + ":" + std::to_string(p.gemsBefore));
}

// Writes the same value each time, so repeating it after a restart changes nothing.
void UIUnLock::SaveUnlock(int key) {
    UserData::Instance().SetValue(LockKey(key), "false");
}

void UIUnLock::FinishPurchase(const Pending& p) {
    GameManager& gm = GameManager::Instance();
    // The yard's info box takes the gems when the popup has hidden; when no box did (the page
    // ended first, or a restart finishes the purchase) the saved total is lowered here.
    if (p.price > 0 && gm.QueryGemCount() == p.gemsBefore) gm.MinusGemCount(p.price);
    // Deleted last, so a purchase interrupted before this point is still found at the next start.
    engine::PrefStore::Default().DeleteKey(kPendingKey);
}

void UIUnLock::FinishPendingUnlock() {
    const std::optional<Pending> p = ReadPending();
    if (!p) return;
    if (p->key != 0) {
        engine::Log::Info("UIUnLock: finishing the unlock of puppy " + std::to_string(p->key));
        SaveUnlock(p->key);
        FinishPurchase(*p);
    } else {
        engine::PrefStore::Default().DeleteKey(kPendingKey);
    }
}
