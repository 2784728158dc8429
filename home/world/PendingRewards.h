#pragma once
// The reward pair of a won activity, kept in the saved store as well as in the game-state
// hub until the yard has paid it, so a process that ends in between loses nothing.
namespace PendingRewards {

inline constexpr const char* kExpKey = "[PendingExpRewards]";
inline constexpr const char* kGemKey = "[PendingGemRewards]";

// What an activity calls on completion: the hub's pair and its saved copy.
void Store(int exp, int gems);
// The pair to pay: the hub's, or after a restart the saved one.
int TakeGems();
int TakeExp();
// Paid: the saved copy goes.
void ClearGems();
void ClearExp();

}  // namespace PendingRewards
