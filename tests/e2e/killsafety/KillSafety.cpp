/*
 * Lives one life of a process that trades in the yard's store until it is killed. RunChild points
 * the store at a folder, recovers what an earlier life left half done, reports the worth it finds
 * in one line, and then takes random steps that buy and place, sell or unlock. The steps share no
 * variables: each reads the saved layout, locks and gems again, so what one leaves behind is what
 * the next works on. Worth is counted at the same table prices the steps pass on, so gems spent on
 * a building or puppy show up in another of its sums.
 */
#include "KillSafety.h"

#include <unistd.h>

#include <random>
#include <string_view>
#include <vector>

#include "engine/store/PrefStore.h"
#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "game_model/tables/AniTemplate.h"
#include "game_model/tables/BuildingTemplate.h"
#include "home/building/BuildingLedger.h"
#include "home/building/BuildingMap.h"
#include "home/building/BuildingUnit.h"
#include "home/popups/UIUnLock.h"

namespace killsafety {
namespace {

using game_model::AniTemplate;
using game_model::BuildingTemplate;
using game_model::GameManager;
using game_model::UserData;

std::string Layout() {
    return UserData::Instance().GetValue(BuildingMap::kArchivesKey).ToString();
}

// Empty pieces are dropped and a last piece without its semicolon is kept: "a;;b;" gives a and b,
// and an empty layout gives no records.
std::vector<std::string> Records(const std::string& layout) {
    std::vector<std::string> out;
    std::string_view rest(layout);
    while (!rest.empty()) {
        const size_t cut = rest.find(';');
        if (cut != 0) out.emplace_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return out;
}

// Any stored text other than "false" counts as still locked.
bool Unlocked(const AniTemplate& row) {
    return UserData::Instance().GetValue("Lock_" + row.key).ToString() == "false";
}

// Only the key matters here; position and rotation are parsed and dropped. A record that does not
// parse gives null.
const BuildingTemplate* RowOf(const std::string& record) {
    BuildingUnit::BuildingPos pos;
    int rotate = 0, key = 0;
    if (!BuildingUnit::PaserPosAndRotateInMap(record, pos, rotate, key)) return nullptr;
    return BuildingTemplate::Tem(std::to_string(key));
}

// Each placement takes a cell of its own, so every saved record stays valid.
int FreeCell(const std::vector<std::string>& records) {
    // Cells are numbered along X in rows of 24, so cell 30 is X 6, Z 1. The search ends because a
    // finite layout can fill only finitely many cells.
    for (int cell = 0;; ++cell) {
        bool used = false;
        for (const auto& r : records) {
            BuildingUnit::BuildingPos pos;
            int rotate = 0, key = 0;
            if (BuildingUnit::PaserPosAndRotateInMap(r, pos, rotate, key) && pos.X == cell % 24 &&
                pos.Z == cell / 24)
                used = true;
        }
        if (!used) return cell;
    }
}

// The purchase is made against the layout as it was, and the new record is saved only by
// CommitLayout. Between the two calls the building is paid for but not placed, which is the state
// Held leaves behind.
Outcome BuyAndPlace(unsigned arg) {
    const auto rows = BuildingTemplate::Lis();
    const BuildingTemplate& bt = *rows[arg % rows.size()];
    const std::string before = Layout();
    std::vector<std::string> records = Records(before);
    if (!BuildingLedger::Buy(bt.GemPrice, before, nullptr)) return Outcome::None;
    // Now and then the page ends with the building still held.
    if ((arg >> 8) % 40 == 0) return Outcome::Held;
    const int cell = FreeCell(records);
    // With cell 30 and arg % 4 equal to 2 the added text is the key followed by "_6_1_2;".
    // Appending works because the writers here close every record with a semicolon.
    BuildingLedger::CommitLayout(before + bt.key + "_" + std::to_string(cell % 24) + "_" +
                                 std::to_string(cell / 24) + "_" + std::to_string(arg % 4) + ";");
    return Outcome::Done;
}

Outcome Sell(unsigned arg) {
    const std::vector<std::string> records = Records(Layout());
    if (records.empty()) return Outcome::None;
    // With three records and arg 7 the second one goes, as 7 % 3 is 1.
    const size_t gone = arg % records.size();
    const BuildingTemplate* bt = RowOf(records[gone]);
    if (bt == nullptr) return Outcome::None;
    // Each kept record gets its semicolon back, so a later placement can append to the result.
    std::string after;
    for (size_t i = 0; i < records.size(); ++i)
        if (i != gone) after += records[i] + ";";
    BuildingLedger::Sell(bt->GemPrice, after, nullptr);
    return Outcome::Done;
}

Outcome Unlock(unsigned arg) {
    std::vector<const AniTemplate*> locked;
    for (const AniTemplate* row : AniTemplate::Lis())
        if (row->IsLock && !Unlocked(*row)) locked.push_back(row);
    if (locked.empty()) return Outcome::None;
    const AniTemplate& row = *locked[arg % locked.size()];
    GameManager& gm = GameManager::Instance();
    // Read before anything is paid, so the pending record carries the balance from before the
    // price was taken.
    const int gems = gm.QueryGemCount();
    if (gems < row.Coin) return Outcome::None;
    // The popup's steps in its order, with the yard's info box taking the gems in between.
    const UIUnLock::Pending p{std::stoi(row.key), row.Coin, gems};
    // A kill can fall between any two of these calls. The purchase is opened before the unlock is
    // saved and closed only after the gems are taken, so keep this order.
    UIUnLock::BeginPurchase(p);
    UIUnLock::SaveUnlock(p.key);
    gm.MinusGemCount(p.price);
    UIUnLock::FinishPurchase(p);
    return Outcome::Done;
}

}  // namespace

// Faults are appended to the caller's text, and a record without a building adds nothing to the
// sum.
Worth ReadWorth(std::string& fault) {
    Worth w;
    w.gems = UserData::Instance().GetInt(GameManager::GEM_COUNT_KEY, 0);
    for (const std::string& r : Records(Layout())) {
        if (const BuildingTemplate* bt = RowOf(r))
            w.buildings += bt->GemPrice;
        else
            fault += "a layout record of no building: " + r + "\n";
    }
    // Puppies the table does not lock were never bought, so they add no worth.
    for (const AniTemplate* row : AniTemplate::Lis())
        if (row->IsLock && Unlocked(*row)) w.puppies += row->Coin;
    return w;
}

// What was pending is noted before recovery works on it: "b" for a building, "u" for an unlock,
// "bu" for both. The dash keeps the field from being empty in the space-separated report.
std::string Recover() {
    std::string found;
    found += UserData::Instance().GetValue(BuildingLedger::kKey).ToString().empty() ? "" : "b";
    found += UIUnLock::ReadPending() ? "u" : "";
    BuildingLedger::Recover();
    UIUnLock::FinishPendingUnlock();
    return found.empty() ? "-" : found;
}

// Of ten remainders, 0 to 3 buy, 4 to 6 sell and 7 to 9 unlock; a pick of 17 unlocks.
Outcome Step(unsigned pick, unsigned arg) {
    if (pick % 10 < 4) return BuyAndPlace(arg);
    if (pick % 10 < 7) return Sell(arg);
    return Unlock(arg);
}

// Returns 2 when the report cannot be written whole, 3 when a building stays held and 0 after a
// million steps.
int RunChild(const std::string& dir, unsigned seed, int out) {
    engine::PrefStore::SetDataDir(dir);
    const std::string found = Recover();
    std::string fault;
    const Worth w = ReadWorth(fault);
    const std::string line = "READY " + std::to_string(w.gems) + " " + std::to_string(w.buildings) +
                             " " + std::to_string(w.puppies) + " " + found + " " +
                             (fault.empty() ? "ok" : "fault") + "\n";
    // The report goes out before the first step, so its figures describe only the recovered state.
    if (write(out, line.data(), line.size()) != ssize_t(line.size())) return 2;
    std::mt19937 rng(seed);
    for (int i = 0; i < 1000000; ++i) {
        // Two separate declarators fix the order of the draws, so a seed repeats its sequence; as
        // arguments of one call their order would be open.
        const unsigned pick = rng(), arg = rng();
        if (Step(pick, arg) == Outcome::Held) return 3;
    }
    return 0;
}

}  // namespace killsafety
