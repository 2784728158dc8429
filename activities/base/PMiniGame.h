#pragma once
// The page root of every activity: bystander puppies on the pages that seat them, the
// selected puppy's info box once loading has ended, and the completion protocol. A won game
// calls CompleteGame once; the reward pair waits in the game-state hub and the page returns
// to the yard, whose next start pays it. Leaving any other way pays nothing.
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "framework/app/PBase.h"

namespace engine {
class Template;
}
class AniInfoBox;
class CountDownPanel;

class PMiniGame : public PBase {
    ENGINE_COMPONENT(PMiniGame, PBase)
public:
    static constexpr float kImmediate = 0.001f;  // delays below this complete at once
    static constexpr int kFirstBystander = 1001;
    static constexpr int kLastBystander = 1012;

    engine::Ref<AniInfoBox> AniInfo;
    bool bComplete = false;
    engine::Ref<CountDownPanel> CountDown;  // a slot for a page's timer; no page fills it

    void SuperAwake() override;
    void SuperStart() override;
    void InitGame() override;
    void SuperDestroy() override;

    // The one way an activity ends with a reward; later calls are ignored.
    virtual void CompleteGame(float delay, int expRewards, int gemRewards);
    // Called by name after the completion's delay.
    void OnExcCompleteGame();

    // Pages P005 to P007 seat the other yard puppies around the play area.
    static bool SeatsBystanders(PageNumber page);

    static void Describe(engine::TypeBuilder<PMiniGame>& t);

protected:
    virtual void OnClickGoback() {}
    void OnGameOver() { CompleteGame(1, 2, 2); }
    void InitOtherAnimals();
    void InitAniInfoBox();
    // Reads prefabs the page shows during play (hit bursts, rewards) while it loads, and
    // keeps them while it lives, so their first showing in a frame parses no file.
    void KeepPrefabsLoaded(std::initializer_list<std::string_view> paths);
    // A kept template still reads its textures, and a sound its clips, at their first showing
    // or play: these read them while the page loads and keep them as long.
    void KeepTexturesLoaded(std::initializer_list<std::string_view> paths);
    void KeepSoundsLoaded(std::initializer_list<const char*> soundKeys);

private:
    std::vector<std::shared_ptr<const engine::Template>> mKeptPrefabs;
    std::vector<std::shared_ptr<void>> mKeptAssets;
};
