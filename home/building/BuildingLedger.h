#pragma once
// Gems and the saved layout live under separate keys, and each write commits on its own.
// The ledger is one more key that says which step of a purchase or a sale is under way, so
// that a process killed between two writes neither loses gems nor gives anything free: at
// the next start the step is finished or undone from what the store holds.
//
//   buy:  "B|price|gems before|layout" -> gems - price -> "H|price|layout"   (held)
//   place held:  layout written (it now differs) -> ledger cleared
//   sell: "S|price|gems before|layout after" -> layout written -> gems + price -> cleared
//
// A held building that the page leaves unplaced is refunded at the next start.
#include <functional>
#include <string>

class BuildingLedger {
public:
    static constexpr const char* kKey = "[BuildingLedger]";

    // How gems change during a session: through the info box (counter and fly-out).
    using GemWriter = std::function<void(int delta)>;

    // Charges `price` for a building about to be held; false (nothing changed) when the
    // saved total is short.
    static bool Buy(int price, const std::string& layoutNow, const GemWriter& write);
    // The held building was placed: the new layout is written, then the purchase closed.
    static void CommitLayout(const std::string& layout);
    // Gives `price` back and writes the layout without the sold building.
    static void Sell(int price, const std::string& layoutAfter, const GemWriter& write);
    // Finishes or undoes what a killed process left; at the yard's start, before anything
    // reads the gems or the layout. Returns the gems refunded.
    static int Recover();

    // The steps, for tests that stop a purchase between two writes.
    enum class Step { BuyJournal, BuyCharge, BuyHeld, SellJournal, SellLayout, SellRefund, Done };
    static inline std::function<bool(Step)> StopAfter;  // true: end the operation here
};
