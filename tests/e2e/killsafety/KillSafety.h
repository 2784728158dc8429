#pragma once
// What the kill harness's child and its test share: the store's worth in gems, the steps the
// child takes, and the line it prints once a start's recovery is done.
#include <string>

namespace killsafety {

// The gems each round of the harness starts with.
constexpr int kStartGems = 12000;

struct Worth {
    int gems = 0;       // the saved total, read raw (never clamped)
    int buildings = 0;  // prices of the buildings in the saved layout
    int puppies = 0;    // prices of the puppies unlocked
    int Total() const { return gems + buildings + puppies; }
};

// Reads the default store. A layout record that names no building counts as a fault.
Worth ReadWorth(std::string& fault);

// What a start does before anything reads the gems or the layout, in the yard's order.
// Returns which notes were found: 'b' for a building step, 'u' for an unlock, '-' for none.
std::string Recover();

enum class Outcome { None, Done, Held };
// One buy and placement, sale or unlock chosen by `pick`. Held: a building was bought and the
// page ends before it is placed.
Outcome Step(unsigned pick, unsigned arg);

// A start: the store in `dir` opened afresh, recovery, the READY line written to `out`
// ("READY gems buildings puppies found ok|fault"), then steps from `seed` until killed.
// Returns 3 when a held building ends the page.
int RunChild(const std::string& dir, unsigned seed, int out);

}  // namespace killsafety
