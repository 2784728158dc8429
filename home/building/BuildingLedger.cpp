/*
 * Brackets a purchase or a sale with a record under its own key, so a restart can tell which
 * writes got through. Buy, CommitLayout and Sell each write in a fixed order, and Recover compares
 * the record with the stored layout and, where needed, the gem total to decide whether gems are
 * owed. The record carries the values to compare against, so changing the order of writes or the
 * fields means changing Recover too.
 */
#include "home/building/BuildingLedger.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "game_model/GameManager.h"
#include "game_model/UserData.h"
#include "home/building/BuildingMap.h"

using game_model::GameManager;
using game_model::UserData;

namespace {

// An empty hook never stops anything; when the hook returns true the caller returns at once and
// leaves the store as a kill at that point would.
bool Stop(BuildingLedger::Step s) {
    return BuildingLedger::StopAfter && BuildingLedger::StopAfter(s);
}

std::string Layout() {
    return UserData::Instance().GetValue(BuildingMap::kArchivesKey).ToString();
}

void SetLayout(const std::string& text) {
    UserData::Instance().SetValue(BuildingMap::kArchivesKey, text);
}

void SetLedger(const std::string& text) {
    UserData::Instance().SetValue(BuildingLedger::kKey, text);
}

// Splits at the first `count` - 1 bars; the last field keeps the rest (layouts hold no bar).
std::vector<std::string_view> Fields(std::string_view s, size_t count) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const size_t cut = s.find('|');
        if (cut == std::string_view::npos) break;
        out.push_back(s.substr(0, cut));
        s.remove_prefix(cut + 1);
    }
    out.push_back(s);
    return out;
}

// The whole field must be a number that fits an int: "30" passes, while "", "30x" and an
// overflowing value fail, and Recover then refunds nothing.
bool Int(std::string_view s, int& v) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool BuildingLedger::Buy(int price, const std::string& layoutNow, const GemWriter& write) {
    GameManager& gm = GameManager::Instance();
    const int before = gm.QueryGemCount();
    if (price < 0 || before < price) return false;
    // Written before the charge so the old total is on record. With price 30 and 100 gems it holds
    // 30 and 100; a restart that finds 70 knows the charge went through.
    SetLedger("B|" + std::to_string(price) + "|" + std::to_string(before) + "|" + layoutNow);
    if (Stop(Step::BuyJournal)) return true;
    if (write)
        write(-price);
    else
        gm.SetGemCount(before - price);
    if (Stop(Step::BuyCharge)) return true;
    SetLedger("H|" + std::to_string(price) + "|" + layoutNow);
    Stop(Step::BuyHeld);
    return true;
}

void BuildingLedger::CommitLayout(const std::string& layout) {
    // The layout goes first: with the record cleared first, a kill in between would leave the gems
    // spent and no building to show for them.
    SetLayout(layout);
    if (Stop(Step::Done)) return;
    SetLedger("");
}

void BuildingLedger::Sell(int price, const std::string& layoutAfter, const GemWriter& write) {
    GameManager& gm = GameManager::Instance();
    const int before = gm.QueryGemCount();
    SetLedger("S|" + std::to_string(price) + "|" + std::to_string(before) + "|" + layoutAfter);
    if (Stop(Step::SellJournal)) return;
    // Must precede the refund, because Recover pays only when the stored layout matches the
    // record.
    SetLayout(layoutAfter);
    if (Stop(Step::SellLayout)) return;
    if (write)
        write(price);
    else
        gm.AddGemCount(price);
    if (Stop(Step::SellRefund)) return;
    SetLedger("");
}

int BuildingLedger::Recover() {
    UserData& ud = UserData::Instance();
    const std::string text = ud.GetValue(kKey).ToString();
    if (text.empty()) return 0;
    GameManager& gm = GameManager::Instance();
    const std::string layout = Layout();
    int price = 0, before = 0, refunded = 0;
    if (text[0] == 'B') {
        // Killed around the charge: charged exactly when the total moved.
        const auto f = Fields(text, 4);
        if (f.size() == 4 && Int(f[1], price) && Int(f[2], before) &&
            gm.QueryGemCount() != before && layout == f[3]) {
            // Turning the purchase into a sale record with the current total makes the refund
            // repeatable: a kill before the gems are added leaves the total equal and the next
            // start pays, a kill after it leaves them different and nothing is paid twice.
            SetLedger("S|" + std::to_string(price) + "|" + std::to_string(gm.QueryGemCount()) +
                      "|" + layout);
            gm.AddGemCount(price);
            refunded = price;
        }
    } else if (text[0] == 'H') {
        // Held and never placed (the layout is as it was at the purchase): refund it.
        const auto f = Fields(text, 3);
        if (f.size() == 3 && Int(f[1], price) && layout == f[2]) {
            SetLedger("S|" + std::to_string(price) + "|" + std::to_string(gm.QueryGemCount()) +
                      "|" + layout);
            gm.AddGemCount(price);
            refunded = price;
        }
    } else if (text[0] == 'S') {
        // A sale: its layout written decides it; its refund is due while the total is unchanged.
        const auto f = Fields(text, 4);
        if (f.size() == 4 && Int(f[1], price) && Int(f[2], before) && layout == f[3] &&
            gm.QueryGemCount() == before) {
            gm.AddGemCount(price);
            refunded = price;
        }
    }
    // Cleared in every case, also for a malformed record or one with nothing due.
    SetLedger("");
    return refunded;
}
