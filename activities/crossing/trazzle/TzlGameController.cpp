/*
 * Runs the crossing game: lays lanes ahead of the camera, moves the camera and the death line,
 * passes swipes on to the player, and keeps score, lives, powerups and the end of the run. Start
 * builds the first lanes and shows the chosen player; Update does the work of each frame, while
 * respawns, powerups and endings run beside it as coroutines that share its fields. Clones are
 * pooled by asset path: TakeClone hands one out, ParkClone takes it back, and SizePools estimates
 * how many spares WarmOne should make.
 */
#include "activities/crossing/trazzle/TzlGameController.h"

#include <algorithm>
#include <cmath>

#include "activities/crossing/trazzle/TzlLane.h"
#include "activities/crossing/trazzle/TzlLaneObjects.h"
#include "activities/crossing/trazzle/TzlPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIGui.h"
#include "framework/app/LoadingScene.h"
#include "framework/app/PBase.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(Trazzle::TzlGameController)

namespace Trazzle {

using engine::GameObject;
using engine::Time;
using engine::Vec3;

void TzlGameController::Describe(engine::TypeBuilder<TzlGameController>& t) {
    using C = TzlGameController;
    t.Setting("playerObjects", &C::playerObjects)
        .Setting("currentPlayer", &C::currentPlayer)
        .Setting("lives", &C::lives)
        .Setting("livesText", &C::livesText)
        .Setting("respawnTime", &C::respawnTime)
        .Setting("respawnObject", &C::respawnObject)
        .Setting("cameraObject", &C::cameraObject)
        .Setting("moveButtonsObject", &C::moveButtonsObject)
        .Setting("swipeControls", &C::swipeControls)
        .Setting("swipeDistance", &C::swipeDistance)
        .Setting("swipeTimeout", &C::swipeTimeout)
        .Setting("powerups", &C::powerups)
        .Setting("stopPowerupsOnDeath", &C::stopPowerupsOnDeath)
        .Setting("lanes", &C::lanes)
        .Setting("victoryLane", &C::victoryLane)
        .Setting("lanesToVictory", &C::lanesToVictory)
        .Setting("objectDrops", &C::objectDrops)
        .Setting("dropInSequence", &C::dropInSequence)
        .Setting("objectDropOffset", &C::objectDropOffset)
        .Setting("precreateLanes", &C::precreateLanes)
        .Setting("nextLanePosition", &C::nextLanePosition)
        .Setting("scoreText", &C::scoreText)
        .Setting("scoreMultiplier", &C::scoreMultiplier)
        .Setting("coinsPlayerPrefs", &C::coinsPlayerPrefs)
        .Setting("gameSpeed", &C::gameSpeed)
        .Setting("levelUpEveryCoins", &C::levelUpEveryCoins)
        .Setting("deathLineObject", &C::deathLineObject)
        .Setting("deathLineSpeed", &C::deathLineSpeed)
        .Setting("deathLineSpeedIncrease", &C::deathLineSpeedIncrease)
        .Setting("deathLineSpeedMax", &C::deathLineSpeedMax)
        .Setting("gameCanvas", &C::gameCanvas)
        .Setting("pauseCanvas", &C::pauseCanvas)
        .Setting("gameOverCanvas", &C::gameOverCanvas)
        .Setting("victoryCanvas", &C::victoryCanvas)
        .Setting("mainMenuLevelName", &C::mainMenuLevelName)
        .Setting("soundLevelUp", &C::soundLevelUp)
        .Setting("soundGameOver", &C::soundGameOver)
        .Setting("soundVictory", &C::soundVictory)
        .Setting("soundSourceTag", &C::soundSourceTag)
        .Setting("confirmButton", &C::confirmButton)
        .Setting("pauseButton", &C::pauseButton)
        .Method("ChangeScore", &C::ChangeScore)
        .Method("ChangeLives", &C::ChangeLives)
        .Method("ActivatePowerup", &C::ActivatePowerup)
        .Method("GameOver", &C::GameOver)
        .Method("Victory", &C::Victory)
        .Method("MovePlayer", &C::MovePlayer)
        .Method("SetScoreMultiplier", &C::SetScoreMultiplier)
        .Method("SetGameSpeed", &C::SetGameSpeed)
        .Method("SetPlayerSpeed", &C::SetPlayerSpeed)
        .Method("Pause", &C::Pause)
        .Method("Unpause", &C::Unpause)
        .Method("Restart", &C::Restart)
        .Method("MainMenu", &C::MainMenu)
        .Method("SetPlayer", &C::SetPlayer)
        .Method("CreateLane", &C::CreateLane)
        .Method("LevelUp", &C::LevelUp)
        .Method("ResetDeathLine", &C::ResetDeathLine);
}

// A null object or one without a label is passed over, so a scene may leave its texts out.
void SetObjectText(GameObject* go, const std::string& text) {
    if (go == nullptr) return;
    if (auto* label = go->GetComponent<engine::UILabel>()) label->SetText(text);
}

void PlayOnTagged(const std::string& tag, const engine::AssetPath& clip) {
    if (tag.empty() || clip.Empty()) return;
    // Every hop plays a sound: the tagged object is kept while it is up and tagged so, rather
    // than searched for through the whole course each time.
    static std::string cachedTag;
    // One slot serves all callers, so calls that alternate between two tags search again each
    // time. A failed search stores null, which makes the next call search once more.
    static engine::Ref<GameObject> cached;
    GameObject* go = cached.Get();
    if (go == nullptr || cachedTag != tag || !go->ActiveInHierarchy() || !go->CompareTag(tag)) {
        go = GameObject::FindWithTag(tag);
        cached = go;
        cachedTag = tag;
    }
    auto* source = go ? go->GetComponent<engine::AudioSource>() : nullptr;
    if (source == nullptr) return;
    if (auto c = engine::Resources::Load<engine::AudioClip>(clip.path)) source->PlayOneShot(c);
}

namespace {
// Glyphs are asked for at the label's own font size, which is why Start warms the score and lives
// labels separately. The minus sign is included because both numbers can drop below zero.
void WarmDigits(GameObject* go) {
    auto* label = go ? go->GetComponent<engine::UILabel>() : nullptr;
    if (label == nullptr) return;
    const std::shared_ptr<engine::Font> font =
        label->GetFont() ? label->GetFont() : engine::Font::Default();
    if (!font) return;
    for (char32_t c = '0'; c <= '9'; ++c) font->GetGlyph(c, label->FontSize());
    font->GetGlyph('-', label->FontSize());
}
// An unset reference is skipped, so canvases, icons and the respawn object are optional.
void Show(const engine::Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
bool IsUp(const engine::Ref<GameObject>& go) {
    return go && go->ActiveSelf();
}
// The object or one below it holds a player; searched without a list, as every clone
// going back to its pool asks.
bool CarriesPlayer(const GameObject& go) {
    if (go.GetComponent<TzlPlayer>()) return true;
    for (const auto& child : go.Children())
        if (CarriesPlayer(*child)) return true;
    return false;
}
}  // namespace

std::string TzlGameController::HighScoreKey() {
    // The scene name is part of the key, so each scene keeps its own record; with no active scene
    // the key is the suffix alone.
    const engine::Scene* s = engine::SceneManager::GetActiveScene();
    return (s ? s->Name() : std::string()) + kHighScoreSuffix;
}

bool TzlGameController::ValidPlayer(int index) const {
    return index >= 0 && index < int(playerObjects.size());
}

GameObject* TzlGameController::PlayerObject() const {
    return ValidPlayer(currentPlayer) ? playerObjects[size_t(currentPlayer)].Get() : nullptr;
}

// The player gets the moves while it is active, otherwise the respawn object if that is shown.
// With neither up the result is null and the callers drop the message.
GameObject* TzlGameController::MoveTarget() const {
    GameObject* p = PlayerObject();
    if (p && p->ActiveSelf()) return p;
    if (IsUp(respawnObject)) return respawnObject.Get();
    return nullptr;
}

bool TzlGameController::MayCreateLane() const {
    if (victoryLane.Empty()) return true;
    // The limit is inclusive to leave room for the victory lane. With lanesToVictory at 10, counts
    // 0 to 9 give ordinary lanes, count 10 gives the victory lane, and count 11 stops the course.
    return lanesToVictory >= 1 && lanesCreated <= lanesToVictory;
}

void TzlGameController::Start() {
    game_model::GameManager::Instance().p002Score = 0;
    // Changes of zero write the starting texts without altering the numbers. ChangeLives(0) also
    // ends the run at once if the scene starts with no lives.
    ChangeScore(0);
    ChangeLives(0);
    Show(gameOverCanvas, false);
    Show(victoryCanvas, false);
    highScore = engine::PrefStore::Default().GetInt(HighScoreKey(), 0);

    // Each lane is entered as many times as its chance, so an even draw from the list is a
    // weighted one: chances 3 and 1 make four entries, drawn 75% and 25% of the time. A chance of
    // zero or less leaves the lane out. Pick-ups are listed the same way.
    lanesList.clear();
    for (const auto& lane : lanes)
        for (int i = 0; i < lane.laneChance; ++i) lanesList.push_back(lane);
    objectDropList.clear();
    for (const auto& drop : objectDrops)
        for (int i = 0; i < drop.dropChance; ++i) objectDropList.push_back(drop.droppedObject);

    // A saved choice that names no player object (a shop of another scene, damaged data)
    // falls back to the scene's own choice rather than showing nothing.
    const int saved = engine::PrefStore::Default().GetInt(kCurrentPlayerKey, currentPlayer);
    if (ValidPlayer(saved)) {
        currentPlayer = saved;
    } else {
        // With nothing saved, the default comes back equal to currentPlayer, so the warning is
        // kept for a saved number that really differs. If the scene's own choice is out of range
        // too, the first entry is used.
        if (saved != currentPlayer)
            engine::Log::Warning("TzlGameController: saved player " + std::to_string(saved) +
                                 " is not in the list");
        if (!ValidPlayer(currentPlayer)) currentPlayer = 0;
    }
    SetPlayer(currentPlayer);

    // The score's digits go into the font's atlas now: each new glyph later would upload
    // the whole atlas again in the middle of play.
    WarmDigits(scoreText.Get());
    WarmDigits(livesText.Get());
    // Clearing the list in Update keeps this room, so up to eight clones due in one frame need no
    // allocation.
    mParkDue.reserve(8);

    if (!cameraObject) cameraObject = GameObject::FindWithTag("MainCamera");
    // MayCreateLane is asked before each lane because a short course can reach its victory lane
    // inside this loop.
    if (!lanesList.empty())
        for (int i = 0; i < precreateLanes; ++i)
            if (MayCreateLane()) CreateLane();

    // Spares to start the pools with, made one a frame (see SizePools); two of each lane kind
    // until the course shows how many are out at once.
    mWarm.clear();
    // The warm list is walked by index and not erased from the front. Each entry is also counted
    // in its pool's queued number, so QueueSpares doesn't order the same spare twice.
    mWarmNext = 0;
    for (const auto& lane : lanes) {
        const size_t pool = PoolOf(lane.laneObject);
        for (int i = 0; i < 2; ++i, ++mPools[pool].queued) mWarm.push_back(lane.laneObject);
    }

    // The scene gives each powerup's length in duration. It moves to durationMax, and from then on
    // duration is the time left, with 0 meaning not running.
    for (auto& p : powerups) {
        p.durationMax = p.duration;
        p.duration = 0;
        // A powerup without its icon still runs; it only shows nothing.
        Show(p.icon, false);
    }
    if (swipeControls) Show(moveButtonsObject, false);
    // The target starts at the line's own place, so the line stands still until the camera or its
    // own speed moves the target on.
    if (deathLineObject) deathLineTargetPosX = deathLineObject->GetTransform().Position().x;

    Pause();
    if (!victoryLane.Empty() && lanesToVictory <= 0)
        engine::Log::Warning(
            "If you want the victory lane to appear you must set the number of lanes to victory "
            "higher than 0");
    if (victoryLane.Empty() && lanesToVictory >= 1)
        engine::Log::Warning(
            "You must assign a victory lane which will appear after you passed the number of "
            "lanes to victory");
    if (!victoryLane.Empty() && lanesToVictory >= 1 && !victoryCanvas)
        engine::Log::Warning(
            "You must set a victory canvas from the scene that will appear when you win the game "
            "( similar to how the game over canvas is set )");
    // Pausing and unpausing in one go leaves the game canvas shown, the pause canvas hidden and
    // the time scale at gameSpeed, whatever state the scene was saved in.
    Unpause();
}

void TzlGameController::OnDestroy() {
    // The pause and powerups write the global time scale; the next page runs at normal time.
    Time::SetTimeScale(1);
}

void TzlGameController::Update() {
    // Clones handed in through ParkCloneLater are put away before anything else in the frame, so
    // the lanes created further down can already reuse them. References that have emptied since
    // are skipped.
    for (auto& due : mParkDue)
        if (due) ParkClone(*due);
    mParkDue.clear();
    // Sizing is repeated only when more lanes may be out than it last counted on, or when a first
    // lane clone has shown which moving objects it uses.
    if (const int out = LanesOut(); out > mSizedFor || mMoversLearnt) SizePools(out);
    // One spare a frame spreads the cost of instantiating over many frames.
    if (mWarmNext < mWarm.size()) WarmOne();
    // A page switch under way (the back key) runs on scaled time: a pause must not hold it.
    if (isPaused && LoadingScene::Current()) {
        isPaused = false;
        Time::SetTimeScale(1);
    }
    const float dt = Time::DeltaTime();
    // After the end the same two buttons change meaning: confirm restarts the scene and pause
    // leaves for the main menu.
    if (isGameOver) {
        if (engine::Input::GetButtonDown(confirmButton)) {
            Restart();
        } else if (engine::Input::GetButtonDown(pauseButton)) {
            MainMenu();
        }
    } else {
        if (engine::Input::GetButtonDown(pauseButton) && !LoadingScene::Current()) {
            if (isPaused)
                Unpause();
            else
                Pause();
        }
        if (swipeControls) ReadSwipes();
    }

    // One lane at most is added per frame. The lane count precreateLanes is compared with a
    // distance: at 20, with the camera at x = 5, lanes are added while the next position is below
    // 25.
    if (!lanesList.empty() && cameraObject &&
        nextLanePosition - cameraObject->GetTransform().Position().x < float(precreateLanes) &&
        MayCreateLane())
        CreateLane();

    if (cameraObject) {
        GameObject* target = nullptr;
        if (GameObject* p = PlayerObject(); p && p->ActiveSelf())
            target = p;
        else if (IsUp(respawnObject))
            target = respawnObject.Get();
        if (target) {
            // The camera closes a share of the gap each frame: at dt = 0.02 it covers 6% of what
            // is left. The cap at 1 stops it from overshooting after a long frame, and a negative
            // dt leaves it in place.
            const float t = dt < 0 ? 0 : std::min(3 * dt, 1.0f);
            engine::Transform& cam = cameraObject->GetTransform();
            const Vec3 c = cam.Position(), g = target->GetTransform().Position();
            // Only x and z follow the target; y is held at 0, so the player's hops don't shake the
            // view.
            cam.SetPosition(Vec3(c.x + (g.x - c.x) * t, 0, c.z + (g.z - c.z) * t));
        }
    }

    if (cameraObject && deathLineObject) {
        const float camX = cameraObject->GetTransform().Position().x;
        // The target is never left behind the camera: a quick player drags it forward, while a
        // slow one sees it creep on by deathLineSpeed. That creep stops once the game is over.
        if (camX > deathLineTargetPosX) deathLineTargetPosX = camX;
        if (!isGameOver) deathLineTargetPosX += deathLineSpeed * dt;
        engine::Transform& line = deathLineObject->GetTransform();
        const Vec3 p = line.Position();
        // The line itself eases after its target, covering 1% of the gap at dt = 0.02, so a jump
        // of the target shows as a gradual approach.
        const float f = std::clamp(0.5f * dt, 0.0f, 1.0f);
        line.SetPosition(p + (Vec3(deathLineTargetPosX, p.y, p.z) - p) * f);
    }
}

// Differences are start minus end, so a positive dx means the finger went towards smaller x. With
// d = 50, a swipe from (300, 300) to (200, 420) gives dx = 100 and dy = -120, which is "left".
// Both axes must pass the distance, so the four directions are diagonals and a swipe straight
// along one axis gives an empty word.
std::string TzlGameController::SwipeDirection(Vec3 start, Vec3 end, float d) {
    const float dx = start.x - end.x, dy = start.y - end.y;
    if (dx > d && dy < -d) return "left";
    if (dx < -d && dy > d) return "right";
    if (dx < -d && dy < -d) return "forward";
    if (dx > d && dy > d) return "backward";
    return "";
}

void TzlGameController::ReadSwipes() {
    // The time left is reduced before the touches are read, so a swipe that ends after
    // swipeTimeout has run out moves nothing.
    if (swipeTimeoutCount > 0) swipeTimeoutCount -= Time::DeltaTime();
    for (const engine::Touch& touch : engine::Input::Touches()) {
        const Vec3 at(touch.position.x, touch.position.y, 0);
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                // Start, end and timeout are shared by all touches, so a second finger going down
                // begins the swipe anew. Setting both points makes a tap without movement measure
                // zero.
                swipeStart = swipeEnd = at;
                swipeTimeoutCount = swipeTimeout;
                break;
            case engine::TouchPhase::Moved:
                swipeEnd = at;
                break;
            case engine::TouchPhase::Ended:
                if (swipeTimeoutCount > 0) {
                    const std::string word = SwipeDirection(swipeStart, swipeEnd, swipeDistance);
                    if (!word.empty()) MovePlayer(word);
                }
                break;
            default:
                break;
        }
    }
}

void TzlGameController::MovePlayer(std::string moveDirection) {
    // The direction word travels as a message, so the player and the respawn object are steered
    // the same way.
    if (GameObject* target = MoveTarget()) target->SendMessage("Move", moveDirection);
}

// An unknown path gets a new pool, so the index is always usable. Pools are not removed, which
// keeps indexes valid, but adding one can move the others: take references to a pool again after
// this call.
size_t TzlGameController::PoolOf(const engine::AssetPath& path) {
    size_t i = 0;
    while (i < mPools.size() && mPools[i].path != path.path) ++i;
    if (i == mPools.size()) mPools.push_back(Pool{path.path, {}});
    return i;
}

GameObject* TzlGameController::NewClone(const engine::AssetPath& path, size_t pool) {
    GameObject* go = engine::Instantiate(path.path);
    if (go == nullptr) return nullptr;
    // The made count covers each clone ever created for the pool, in play or parked, and
    // QueueSpares measures its demand against it.
    ++mClonesMade;
    ++mPools[pool].made;
    // The member records which pool the clone belongs to, which is how ParkClone later finds the
    // way back without knowing the path.
    auto* member = go->AddComponent<TzlPoolMember>();
    member->owner = this;
    member->pool = int(pool);
    if (auto* lane = go->GetComponent<TzlLane>()) {
        lane->pool = this;
        // The moving objects are known only from the lane component on a clone, so they are read
        // once, from the first clone of each pool.
        if (!mPools[pool].knowsMovers) {
            // Floor of a number in [x, y]: about evenly one of x .. y-1.
            const double lo = std::floor(double(lane->movingObjectsNumber.x));
            // For a range of 2 to 5 this gives lo = 2 and hi = 4. A range that is empty or
            // reversed is held at one possible value, so the variance below becomes 0.
            const double hi = std::max(lo, std::ceil(double(lane->movingObjectsNumber.y)) - 1);
            const double kinds = hi - lo + 1;
            std::vector<size_t> movers;
            for (const auto& m : lane->movingObjects) movers.push_back(PoolOf(m));
            Pool& p = mPools[pool];  // PoolOf may have moved it
            p.movers = std::move(movers);
            // Mean and variance of an even draw of whole numbers: for 2 to 4, kinds is 3, the mean
            // 3 and the variance (9 - 1) / 12, about 0.67.
            p.moversMean = (lo + hi) / 2;
            p.moversVar = (kinds * kinds - 1) / 12;
            p.knowsMovers = true;
            mMoversLearnt = true;
        }
    }
    // A negative value means the distance isn't known yet. The first lane clone that carries one
    // sets it, and until then LanesOut returns 0 and no sizing is worked out.
    if (mKeptBehind < 0)
        if (const auto* behind = go->GetComponent<TzlRemoveAfterDistance>())
            if (go->GetComponent<TzlLane>() || IsLaneKind(path)) mKeptBehind = behind->distance;
    return go;
}

bool TzlGameController::IsLaneKind(const engine::AssetPath& path) const {
    for (const auto& lane : lanes)
        if (lane.laneObject.path == path.path) return true;
    return false;
}

int TzlGameController::LanesOut() const {
    if (mKeptBehind < 0) return 0;
    // The narrowest lane is used because it fits the most lanes into the kept distance; widths of
    // zero or less are ignored to avoid a division by zero.
    float narrowest = 0;
    for (const auto& lane : lanes)
        if (lane.laneWidth > 0 && (narrowest == 0 || lane.laneWidth < narrowest))
            narrowest = lane.laneWidth;
    if (narrowest <= 0) return 0;
    // Lanes ahead, lanes behind and two to spare: with 20 ahead, 8 units kept behind and a
    // narrowest lane of 1.5, that is 20 + 6 + 2 = 28.
    int out = precreateLanes + int(std::ceil(mKeptBehind / narrowest)) + 2;
    // A course with an end can't have more out than its own lanes and the victory lane.
    if (!victoryLane.Empty() && lanesToVictory >= 1) out = std::min(out, lanesToVictory + 1);
    return std::max(out, 0);
}

void TzlGameController::QueueSpares(size_t pool, double mean, double var) {
    Pool& p = mPools[pool];
    // The demand is the mean plus some standard deviations, rounded up: mean 5 and variance 4
    // would give 9 if kSpareSigmas were 2. The floor at zero keeps a negative variance out of the
    // square root.
    const int want = int(std::ceil(mean + kSpareSigmas * std::sqrt(std::max(0.0, var))));
    // Clones made and spares already queued both count, so repeated calls only top up the
    // difference and never shrink a pool.
    for (; p.made + p.queued < want; ++p.queued) mWarm.push_back(engine::AssetPath{p.path});
}

void TzlGameController::SizePools(int lanesOut) {
    // Both fields are settled before the early returns; otherwise Update would call again each
    // frame for a sizing that can't be done yet.
    mSizedFor = std::max(mSizedFor, lanesOut);
    mMoversLearnt = false;
    if (lanesOut <= 0) return;
    int total = 0;
    for (const auto& lane : lanes) total += std::max(0, lane.laneChance);
    if (total <= 0) return;
    // Each lane out is of a kind by its chance; a kind's count is binomial. Its moving
    // objects are counted on as many lanes as that kind's spares cover. A course short enough
    // to be out whole only needs spares for the lanes still to come, on top of what is built.
    const bool whole = !victoryLane.Empty() && lanesToVictory >= 1 && lanesOut >= lanesToVictory;
    // For a course of 30 lanes that can be out whole, with 22 created, only 8 are still to be
    // drawn.
    const int drawn = whole ? std::max(0, lanesToVictory - lanesCreated) : lanesOut;
    // Lanes of a whole course stay out, so clones already made can't serve the coming ones. Adding
    // them to the mean makes QueueSpares order spares on top of them.
    auto base = [&](size_t pool) { return whole ? double(mPools[pool].made) : 0.0; };
    std::vector<double> moverMean(mPools.size(), 0), moverVar(mPools.size(), 0);
    std::vector<bool> seen(mPools.size(), false);
    double dropChance = 0;  // that a lane drawn carries a pick-up
    for (const auto& lane : lanes) {
        const size_t i = PoolOf(lane.laneObject);
        // PoolOf may just have added a pool, so the arrays indexed by pool must grow before they
        // are read.
        if (seen.size() < mPools.size()) {
            seen.resize(mPools.size(), false);
            moverMean.resize(mPools.size(), 0);
            moverVar.resize(mPools.size(), 0);
        }
        // A lane object listed several times shares one pool, so it is handled once, with the
        // chances of all its entries added together.
        if (seen[i]) continue;
        seen[i] = true;
        int chance = 0;
        for (const auto& other : lanes)
            if (other.laneObject.path == lane.laneObject.path)
                chance += std::max(0, other.laneChance);
        const double share = double(chance) / double(total);
        // Each kind's pick-up chance is weighted by its share of the lanes: shares 0.75 and 0.25
        // with item chances 0.2 and 0.4 give 0.15 + 0.1 = 0.25 per lane.
        dropChance += share * std::clamp(double(lane.itemChance), 0.0, 1.0);
        // With 28 lanes drawn and a share of 0.25 the mean is 7 and the variance 5.25.
        const double mean = drawn * share, var = drawn * share * (1 - share);
        QueueSpares(i, base(i) + mean, var);
        const Pool& p = mPools[i];
        if (!p.knowsMovers || p.movers.empty()) continue;
        const double lanesOfKind = mean + kSpareSigmas * std::sqrt(var);
        const double pick = 1.0 / double(p.movers.size());
        for (const size_t m : p.movers) {
            // A lane picks each of its moving objects evenly from its list. Ten lanes with a mean
            // of 3, a variance of 0.67 and two kinds need 15 of each kind on average, with a
            // variance of about 9.2: one part comes from which kind is picked, the other from how
            // many there are.
            moverMean[m] += lanesOfKind * p.moversMean * pick;
            moverVar[m] +=
                lanesOfKind * (p.moversMean * pick * (1 - pick) + p.moversVar * pick * pick);
        }
    }
    // Queued only after all lane kinds are summed, because one moving object may be used by
    // several of them.
    for (size_t m = 0; m < moverMean.size(); ++m)
        if (moverMean[m] > 0) QueueSpares(m, base(m) + moverMean[m], moverVar[m]);
    // Pick-ups lie on the lanes out until taken or left behind.
    int drops = 0;
    for (const auto& d : objectDrops) drops += std::max(0, d.dropChance);
    if (drops <= 0 || dropChance <= 0) return;
    for (const auto& d : objectDrops) {
        if (d.dropChance <= 0 || d.droppedObject.Empty()) continue;
        // A lane's chance to carry this pick-up: 0.25 for any pick-up and one part in four for
        // this one make 0.0625, so 28 lanes hold 1.75 on average.
        const double q = dropChance * double(d.dropChance) / double(drops);
        const size_t i = PoolOf(d.droppedObject);
        QueueSpares(i, base(i) + drawn * q, drawn * q * (1 - q));
    }
}

// Reuses the clone parked last, or makes a new one if the pool has none. The kept flag tells the
// caller that the clone comes from the pool and must be rearmed; the result is null if a new clone
// can't be made.
GameObject* TzlGameController::TakeClone(const engine::AssetPath& path, bool& kept) {
    kept = false;
    const size_t i = PoolOf(path);
    auto& parked = mPools[i].parked;
    while (!parked.empty()) {
        GameObject* go = parked.back().Get();
        parked.pop_back();
        auto* member = go ? go->GetComponent<TzlPoolMember>() : nullptr;
        // An entry whose object is gone is dropped from the pool and the next one is tried.
        if (member == nullptr) continue;
        member->parked = false;
        go->SetActive(true);
        kept = true;
        return go;
    }
    return NewClone(path, i);
}

void TzlGameController::ParkClone(GameObject& go) {
    auto* member = go.GetComponent<TzlPoolMember>();
    if (member == nullptr || member->parked || member->pool < 0 ||
        member->pool >= int(mPools.size())) {
        // An object that belongs to no pool is destroyed, while one already parked is left alone,
        // so parking twice can't put a clone into the list twice and hand it out to two places.
        if (member == nullptr || !member->parked) engine::Object::Destroy(&go);
        return;
    }
    // Done before the rider check, so the lane's moving objects are dealt with whether the lane is
    // kept or destroyed.
    if (auto* lane = go.GetComponent<TzlLane>()) lane->ParkMovingObjects();
    // A rider on a kept clone leaves with it as it would with a destroyed one.
    if (CarriesPlayer(go)) {
        engine::Object::Destroy(&go);
        return;
    }
    member->parked = true;
    go.SetActive(false);
    // Out of every row, so nothing that looks for lane objects by place finds it.
    go.GetTransform().SetPosition(kParkedAt);
    mPools[size_t(member->pool)].parked.push_back(&go);
}

void TzlGameController::WarmOne() {
    // The index moves on before the clone is made, so an asset that fails to load isn't tried
    // again each frame.
    const engine::AssetPath path = mWarm[mWarmNext++];
    const size_t pool = PoolOf(path);
    // The spare leaves the queued count just before NewClone adds it to the made count, which
    // keeps their sum steady. If the clone fails the sum drops, and a later sizing may order it
    // again.
    if (mPools[pool].queued > 0) --mPools[pool].queued;
    GameObject* go = NewClone(path, pool);
    if (go == nullptr) return;
    ParkClone(*go);
}

void TzlGameController::ParkCloneLater(GameObject& go) {
    // The clone stays active until the next Update parks it.
    mParkDue.push_back(&go);
}

int TzlGameController::ParkedCount() const {
    int n = 0;
    for (const auto& p : mPools) n += int(p.parked.size());
    return n;
}

void TzlGameController::CreateLane() {
    // The victory lane is instantiated directly and not pooled, since it comes once. The count is
    // raised even if that fails, which takes it past lanesToVictory and makes MayCreateLane refuse
    // further lanes.
    if (!victoryLane.Empty() && lanesToVictory >= 1 && lanesCreated >= lanesToVictory) {
        if (GameObject* lane = engine::Instantiate(victoryLane.path)) {
            lane->GetTransform().SetPositionAndRotation(Vec3(nextLanePosition, 0, 0),
                                                        engine::Quat(1, 0, 0, 0));
        }
        ++lanesCreated;
        return;
    }
    if (lanesList.empty()) return;
    const Types::Lane& kind = lanesList[size_t(engine::Random::Range(0, int(lanesList.size())))];
    const Vec3 at(nextLanePosition, 0, 0);
    bool kept = false;
    if (GameObject* lane = TakeClone(kind.laneObject, kept)) {
        lane->GetTransform().SetPositionAndRotation(at, engine::Quat(1, 0, 0, 0));
        // Only a clone from the pool is rearmed, and only after it stands in its new place.
        if (kept) Rearm(*lane);
    }
    // An item chance of 0.2 puts a pick-up on about one lane in five.
    if (engine::Random::Value() < kind.itemChance && !objectDropList.empty()) {
        const int n = int(objectDropList.size());
        // In sequence the index steps on before it is used and wraps at the end: with three
        // entries it goes 0, 1, 2, 0.
        if (dropInSequence)
            currentDrop = currentDrop >= n - 1 ? 0 : currentDrop + 1;
        else
            currentDrop = engine::Random::Range(0, n);
        if (GameObject* drop = TakeClone(objectDropList[size_t(currentDrop)], kept)) {
            const int o = engine::Random::Range(-objectDropOffset, objectDropOffset);
            drop->GetTransform().SetPosition(at + Vec3(0, 0, float(o)));
            if (kept) Rearm(*drop);
        }
    }
    // The position moves on even if no lane could be made, so a failing asset leaves a gap and the
    // course still goes on.
    nextLanePosition += kind.laneWidth;
    ++lanesCreated;
}

void TzlGameController::ChangeScore(int changeValue) {
    // The multiplier raises the score but not the progress to the next level: a change of 2 at
    // multiplier 3 adds 6 points and counts 2.
    score += changeValue * scoreMultiplier;
    if (scoreText) SetObjectText(scoreText.Get(), std::to_string(score));
    game_model::GameManager::Instance().p002Score = score;
    increaseCount += changeValue;
    if (increaseCount >= levelUpEveryCoins) {
        // The surplus is carried over: with a level every 10, a count of 9 plus 2 levels up and
        // leaves 1.
        increaseCount -= levelUpEveryCoins;
        LevelUp();
    }
}

void TzlGameController::LevelUp() {
    // A step that would reach or pass the maximum is left out, not shortened: at speed 1.8, step
    // 0.3 and maximum 2, the speed stays 1.8. The sound plays either way.
    if (deathLineSpeed + deathLineSpeedIncrease < deathLineSpeedMax)
        deathLineSpeed += deathLineSpeedIncrease;
    PlaySound(soundLevelUp);
}

void TzlGameController::PlaySound(const engine::AssetPath& clip) const {
    PlayOnTagged(soundSourceTag, clip);
}

void TzlGameController::SetGameSpeed(float setValue) {
    // Remembered so that Unpause returns to this speed and not to 1.
    gameSpeed = setValue;
    Time::SetTimeScale(setValue);
    if (auto* source = GetGameObject().GetComponent<engine::AudioSource>())
        source->Pitch = source->Pitch == 1 ? 0.5f : 1;
}

void TzlGameController::SetPlayerSpeed(float setValue) {
    if (GameObject* target = MoveTarget()) target->SendMessage("SetPlayerSpeed", setValue);
}

void TzlGameController::ResetDeathLine() {
    // Only the target is moved back to the camera; the line itself follows gradually in Update.
    if (deathLineObject && cameraObject)
        deathLineTargetPosX = cameraObject->GetTransform().Position().x;
}

// Changes what is shown and not currentPlayer, which moves and respawns go by, so Start sets that
// first. A number outside the list hides all players.
void TzlGameController::SetPlayer(int playerNumber) {
    Show(respawnObject, false);
    for (size_t i = 0; i < playerObjects.size(); ++i)
        Show(playerObjects[i], int(i) == playerNumber);
}

void TzlGameController::Pause() {
    isPaused = true;
    Time::SetTimeScale(0);
    Show(pauseCanvas, true);
    Show(gameCanvas, false);
}

void TzlGameController::Unpause() {
    isPaused = false;
    Time::SetTimeScale(gameSpeed);
    Show(pauseCanvas, false);
    Show(gameCanvas, true);
}

// Either sign of a page switch is enough. Direct scene loads ask this first, both in this class
// and in TzlLoadLevel.
bool PageSwitchRunning() {
    return LoadingScene::Current() != nullptr || PBase::IsLoading;
}

void TzlGameController::Restart() {
    // A direct load in the middle of a page switch would tear its overlay down half-way and
    // leave the next page waiting for it for good.
    if (PageSwitchRunning()) return;
    if (const engine::Scene* s = engine::SceneManager::GetActiveScene())
        engine::SceneManager::LoadScene(s->Name());
}

void TzlGameController::MainMenu() {
    if (PageSwitchRunning()) return;
    engine::SceneManager::LoadScene(mainMenuLevelName);
}

void TzlGameController::ChangeLives(int changeValue) {
    StartCoroutine(ChangeLivesRoutine(changeValue));
}

engine::Coroutine TzlGameController::ChangeLivesRoutine(int changeValue) {
    lives += changeValue;
    if (livesText) SetObjectText(livesText.Get(), std::to_string(lives));
    // Checked before any respawn, so losing the last life goes straight to the end of the run.
    if (lives <= 0) {
        GameOver(0.5f);
        co_return;
    }
    // Held as a reference and not a pointer, because the object may be destroyed during the wait
    // below; it is checked again afterwards.
    const engine::Ref<GameObject> player = PlayerObject();
    if (!player || changeValue >= 0) co_return;
    if (stopPowerupsOnDeath)
        for (auto& p : powerups) p.duration = 0;
    if (respawnObject) {
        // The respawn object takes the player's place and turn, and since MoveTarget falls back to
        // it, moves can reach it during the wait.
        respawnObject->SetActive(true);
        respawnObject->GetTransform().SetPositionAndRotation(player->GetTransform().Position(),
                                                             player->GetTransform().Rotation());
        respawnObject->SendMessage("Spawn");
    }
    co_await engine::WaitForSeconds(respawnTime);
    // A player that is active again by now, as after a victory, is left as it is.
    if (player && !player->ActiveSelf()) {
        player->SetActive(true);
        player->SendMessage("Spawn");
        if (respawnObject) {
            // The player continues from where the respawn object has got to, not from where it was
            // lost.
            player->GetTransform().SetPositionAndRotation(respawnObject->GetTransform().Position(),
                                                          respawnObject->GetTransform().Rotation());
            respawnObject->SetActive(false);
        }
    }
}

void TzlGameController::StopPowerups() {
    // This doesn't cut the powerup routines off. Each one wakes on its next frame, finds its time
    // used up, sends its end functions and hides its icon.
    for (auto& p : powerups) p.duration = 0;
}

void TzlGameController::GameOver(float delay) {
    StartCoroutine(EndRoutine(delay, false));
}

void TzlGameController::Victory(float delay) {
    StartCoroutine(EndRoutine(delay, true));
}

engine::Coroutine TzlGameController::EndRoutine(float delay, bool victory) {
    StopPowerups();
    if (victory) {
        // A run can be won by the respawn object, so the player is brought back in its place
        // before it gets the message.
        if (GameObject* p = PlayerObject()) {
            p->SetActive(true);
            if (IsUp(respawnObject)) {
                p->GetTransform().SetPositionAndRotation(respawnObject->GetTransform().Position(),
                                                         respawnObject->GetTransform().Rotation());
                respawnObject->SetActive(false);
            }
            p->SendMessage("Victory");
        }
    }
    co_await engine::WaitForSeconds(delay);
    // Set only after the delay, so until then Update still reads swipes and the pause button as in
    // play.
    isGameOver = true;
    // With both canvases destroyed, a later Pause or Unpause has nothing to show over the end
    // panel.
    if (pauseCanvas) engine::Object::Destroy(pauseCanvas.Get());
    if (gameCanvas) engine::Object::Destroy(gameCanvas.Get());
    auto& prefs = engine::PrefStore::Default();
    // The run's score is added to the saved total: 120 saved and a score of 35 make 155.
    prefs.SetInt(coinsPlayerPrefs, prefs.GetInt(coinsPlayerPrefs, 0) + score);
    const engine::Ref<GameObject>& panel = victory ? victoryCanvas : gameOverCanvas;
    if (panel) {
        panel->SetActive(true);
        engine::Transform& t = panel->GetTransform();
        if (engine::Transform* s = t.FindInAllChildren("TextScore"))
            SetObjectText(&s->GetGameObject(), "SCORE " + std::to_string(score));
        // The record is updated before its text is written, so a new best shows on the panel
        // straight away.
        if (score > highScore) {
            highScore = score;
            prefs.SetInt(HighScoreKey(), highScore);
        }
        if (engine::Transform* h = t.FindInAllChildren("TextHighScore"))
            SetObjectText(&h->GetGameObject(), "HIGH SCORE " + std::to_string(highScore));
    }
    PlaySound(victory ? soundVictory : soundGameOver);
}

void TzlGameController::ActivatePowerup(int powerupIndex) {
    if (powerupIndex < 0 || powerupIndex >= int(powerups.size())) {
        engine::Log::Warning("TzlGameController: no powerup " + std::to_string(powerupIndex));
        return;
    }
    StartCoroutine(PowerupRoutine(powerupIndex));
}

engine::Coroutine TzlGameController::PowerupRoutine(int index) {
    // Read by index each time: the list is not resized while the game runs.
    auto p = [this, index]() -> Types::Powerup& { return powerups[size_t(index)]; };
    // A powerup taken while it is running only gets its full time back. The first routine carries
    // on, so the start functions aren't sent twice and a single routine counts the time down.
    if (p().duration > 0) {
        p().duration = p().durationMax;
        co_return;
    }
    Show(p().icon, true);
    GameObject& self = GetGameObject();
    // Messages go to this object by name, and an empty name means there is nothing to send.
    if (!p().startFunctionA.empty()) self.SendMessage(p().startFunctionA, p().startParamaterA);
    if (!p().startFunctionB.empty()) self.SendMessage(p().startFunctionB, p().startParamaterB);
    p().duration = p().durationMax;
    while (p().duration > 0) {
        co_await engine::NextFrame();
        p().duration -= Time::DeltaTime();
        // The icon is looked up each frame because it is optional and may be gone. The fill is the
        // share of time left: 3 of 12 seconds gives 0.25, and a length of zero gives 0.
        if (p().icon)
            if (engine::Transform* fill = p().icon->GetTransform().FindInAllChildren("FillAmount"))
                if (auto* img = fill->GetGameObject().GetComponent<engine::gui::Image>())
                    img->SetFillAmount(p().durationMax > 0 ? p().duration / p().durationMax : 0);
    }
    // Reached both when the time runs out and when the duration was set to 0 from outside, so the
    // effect's end functions are sent either way.
    if (!p().endFunctionA.empty()) self.SendMessage(p().endFunctionA, p().endParamaterA);
    if (!p().endFunctionB.empty()) self.SendMessage(p().endFunctionB, p().endParamaterB);
    Show(p().icon, false);
}

}  // namespace Trazzle
