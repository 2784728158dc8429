#pragma once
// Runs one game of the crossing runner: builds the course lane by lane ahead of the camera,
// drops pick-ups, follows the player with the camera rig, pushes the death line on, reads
// diagonal swipes, keeps the score, the lives with their respawn, timed powerups, the pause
// and the end panels. Players and lane objects reach it by name on the object tagged
// "GameController".
#include <string>
#include <vector>

#include "activities/crossing/trazzle/TzlTypes.h"
#include "engine/core/Core.h"

namespace Trazzle {

class TzlGameController : public engine::Component {
    ENGINE_COMPONENT(TzlGameController, engine::Component)
public:
    static constexpr const char* kHighScoreSuffix = "_HighScore";
    static constexpr const char* kCurrentPlayerKey = "CurrentPlayer";

    // Settings.
    std::vector<engine::Ref<engine::GameObject>> playerObjects;
    int currentPlayer = 0;
    int lives = 1;
    engine::Ref<engine::GameObject> livesText;
    float respawnTime = 1.2f;
    engine::Ref<engine::GameObject> respawnObject;
    engine::Ref<engine::GameObject> cameraObject;
    engine::Ref<engine::GameObject> moveButtonsObject;
    bool swipeControls = false;
    float swipeDistance = 10;
    float swipeTimeout = 1;
    std::vector<Types::Powerup> powerups;
    bool stopPowerupsOnDeath = false;
    std::vector<Types::Lane> lanes;
    engine::AssetPath victoryLane;
    int lanesToVictory = 0;
    std::vector<Types::ObjectDrop> objectDrops;
    bool dropInSequence = true;
    int objectDropOffset = 4;
    int precreateLanes = 20;
    float nextLanePosition = 1;
    engine::Ref<engine::GameObject> scoreText;
    int scoreMultiplier = 1;
    std::string coinsPlayerPrefs = "Coins";
    float gameSpeed = 1;
    int levelUpEveryCoins = 5;
    engine::Ref<engine::GameObject> deathLineObject;
    float deathLineSpeed = 1;
    float deathLineSpeedIncrease = 1;
    float deathLineSpeedMax = 1.5f;
    engine::Ref<engine::GameObject> gameCanvas;
    engine::Ref<engine::GameObject> pauseCanvas;
    engine::Ref<engine::GameObject> gameOverCanvas;
    engine::Ref<engine::GameObject> victoryCanvas;
    std::string mainMenuLevelName = "MainMenu";
    engine::AssetPath soundLevelUp, soundGameOver, soundVictory;
    std::string soundSourceTag = "GameController";
    std::string confirmButton = "Submit";
    std::string pauseButton = "Cancel";

    // State.
    int score = 0;
    int highScore = 0;
    std::vector<Types::Lane> lanesList;
    std::vector<engine::AssetPath> objectDropList;
    int lanesCreated = 0;
    int currentDrop = -1;
    int increaseCount = 0;
    float deathLineTargetPosX = 0;
    bool isGameOver = false;
    bool isPaused = false;
    engine::Vec3 swipeStart{0}, swipeEnd{0};
    float swipeTimeoutCount = 0;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Called by name.
    void ChangeScore(int changeValue);
    void ChangeLives(int changeValue);
    void ActivatePowerup(int powerupIndex);
    void GameOver(float delay);
    void Victory(float delay);
    void MovePlayer(std::string moveDirection);
    void SetScoreMultiplier(int setValue) { scoreMultiplier = setValue; }
    void SetGameSpeed(float setValue);
    void SetPlayerSpeed(float setValue);
    void Pause();
    void Unpause();
    void Restart();
    void MainMenu();
    void SetPlayer(int playerNumber);
    void CreateLane();
    void LevelUp();
    void ResetDeathLine();

    // The victory rule: may another lane be made?
    bool MayCreateLane() const;
    // The key of this scene's best score.
    static std::string HighScoreKey();
    // What a released swipe means: a direction word, or "" for none.
    static std::string SwipeDirection(engine::Vec3 start, engine::Vec3 end, float distance);
    // The active player object, else the active respawn object, else null.
    engine::GameObject* MoveTarget() const;

    static void Describe(engine::TypeBuilder<TzlGameController>& t);

    // Lanes and drops are kept when they fall behind (or a drop is used up) and taken again
    // for the next clone of the same template, so a long run stops building and destroying.
    // A clone of the template: a kept one, woken and drawn for again once placed by
    // `Rearm`, or a new one; null when the template cannot be built. `kept` tells which.
    engine::GameObject* TakeClone(const engine::AssetPath& path, bool& kept);
    void ParkClone(engine::GameObject& go);
    void ParkCloneLater(engine::GameObject& go);
    // Kept clones waiting to be taken again, of every template.
    int ParkedCount() const;
    // Clones built so far (spares included), of every template.
    int ClonesMade() const { return mClonesMade; }

private:
    struct Pool {
        std::string path;
        std::vector<engine::Ref<engine::GameObject>> parked;
        int made = 0;    // clones built of this template
        int queued = 0;  // spares still to be built
        // A lane kind's moving objects, known from its first clone: their pools, and the
        // mean and variance of how many one lane draws.
        std::vector<size_t> movers;
        double moversMean = 0, moversVar = 0;
        bool knowsMovers = false;
    };
    std::vector<Pool> mPools;
    std::vector<engine::Ref<engine::GameObject>> mParkDue;
    static constexpr engine::Vec3 kParkedAt{-1000, -1000, 0};
    // Spares cover this many standard deviations above the mean of what is out at once.
    static constexpr double kSpareSigmas = 4;
    std::vector<engine::AssetPath> mWarm;
    size_t mWarmNext = 0;
    int mClonesMade = 0;
    float mKeptBehind = -1;  // how far behind the camera lanes stay; < 0 until known
    int mSizedFor = -1;      // the lanes out at once the pools were last sized for
    bool mMoversLearnt = false;
    void WarmOne();
    // Lanes out at once: those ahead of the camera and those not yet removed behind it, or
    // the whole of a short course.
    int LanesOut() const;
    bool IsLaneKind(const engine::AssetPath& path) const;
    // Queues spares so that each pool covers what may be out at once, kSpareSigmas standard
    // deviations above the mean of the count.
    void SizePools(int lanesOut);
    void QueueSpares(size_t pool, double mean, double var);
    size_t PoolOf(const engine::AssetPath& path);
    engine::GameObject* NewClone(const engine::AssetPath& path, size_t pool);

    engine::Coroutine ChangeLivesRoutine(int changeValue);
    engine::Coroutine PowerupRoutine(int powerupIndex);
    engine::Coroutine EndRoutine(float delay, bool victory);
    void StopPowerups();
    void ReadSwipes();
    void PlaySound(const engine::AssetPath& clip) const;
    engine::GameObject* PlayerObject() const;
    bool ValidPlayer(int index) const;
};

// The text component on an object, when it has one: the second UI layer's or the kit's.
void SetObjectText(engine::GameObject* go, const std::string& text);
// True while the game's page switch runs; direct scene loads wait for it to end.
bool PageSwitchRunning();
// Plays a clip once on the audio source of the first object with the tag.
void PlayOnTagged(const std::string& tag, const engine::AssetPath& clip);

}  // namespace Trazzle
