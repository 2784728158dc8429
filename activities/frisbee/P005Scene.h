#pragma once
// The frisbee page: the player picks one of four frisbees, confirms it, the camera flies to
// the throw position and the puppy turns sideways; a drag over the field aims (a line shows
// the arc), the release throws, and the frisbee flies along +x through floating gems, each
// paying gems at once. It lands, the picker comes back and the camera returns; once 50 gems
// have been hit the game is won at the next return to the throw position.
#include <optional>
#include <vector>

#include "activities/base/PMiniGame.h"
#include "engine/tween/Tween.h"

namespace engine {
class Collider;
class ParticleSystem;
class UISprite;
}  // namespace engine
class DragObject;
namespace game_model {
class Entity;
}
class P005AniAI;
class P005GameBox;
class P005ThrowObj;

class P005Scene : public PMiniGame {
    ENGINE_COMPONENT(P005Scene, PMiniGame)
public:
    using Event = engine::Event<void()>;
    static constexpr int kHitsToWin = 50;
    static constexpr int kSlots = 16;
    static constexpr int kStableSlots = 4;
    // The flight and its preview fall at the same rate.
    static constexpr float kThrowGravity = 3;
    static constexpr float kThrowDelay = 0.89f;
    static constexpr float kArriveDelay = 0.18f;
    static constexpr float kFillStep = 0.4f;
    static constexpr float kMinAimX = 0.5f;
    static constexpr const char* kFrisbeePrefix = "Entities/Items/Prefab/Ball0";
    static constexpr const char* kGemPrefix = "Entities/Items/Prefab/Gem00";
    inline static const engine::Vec3 kMouthPos{0, 0.012f, 0.116f};
    inline static const engine::Vec3 kReleasePos{0.012f, -0.082f, 0.037f};

    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;
    engine::Ref<engine::GameObject> AnimalPos;
    engine::Ref<P005AniAI> mAniAI;
    Event OnEventTouchBegin, OnEventPrepared, OnEventEmitFrisbee, OnEventDogRotate,
        OnEventFrisbeeArrived, OnEventFrisbeeHitDog;
    engine::Ref<engine::GameObject> CamThrowPos;
    engine::Ref<engine::GameObject> OKBtn;
    std::vector<engine::Ref<engine::GameObject>> StarPos, StableStarPos;
    engine::Ref<engine::GameObject> FrisbeePos;
    engine::Ref<engine::GameObject> TmpFrisbee;
    engine::Ref<engine::GameObject> GroundPos;
    engine::Ref<engine::ParticleSystem> mStarBrake;
    engine::Ref<P005ThrowObj> mTrow;
    engine::Ref<DragObject> mDragFullScreen01, mDragFullScreen02, mDragFullScreen03, mDragEmitArea;
    engine::Ref<engine::GameObject> CurrTrail;
    engine::Ref<engine::ParticleSystem> mEffect01;
    engine::Ref<engine::GameObject> CamStartPos;
    engine::Ref<engine::UISprite> mScrenWhite;
    engine::Ref<P005GameBox> mP005GameBox;
    int mThowCount = 0;
    int mEmitCount = 0;
    engine::Ref<engine::GameObject> StarRoot;
    std::vector<int> mStarID;
    bool bshow = false;
    bool bShowOkBtn = false;
    engine::Vec3 mPos{0};

    PageNumber GetPageNum() const override { return PageNumber::P005; }
    void SuperAwake() override;
    void SuperStart() override { PMiniGame::SuperStart(); }
    void InitGame() override { PMiniGame::InitGame(); }
    void SuperDestroy() override;

    void HideCurFrisbeeUI();
    void MoveCameraToThrowPos();
    void ShowScreenWhite();
    void HideScreenWhite(std::function<void()> callback);
    // k distinct numbers of 0..n-1 in random order; none when k exceeds n.
    static std::optional<std::vector<int>> ArrayRandomNoRepeatElement(int arrayCount,
                                                                      int catchCount);

    // The thrower exists: from a confirm until its landing.
    bool HasLiveThrower() const { return bool(mTrow); }
    // The four aim surfaces, in the order 01, 02, 03, emit area.
    void SetAimSurfaces(bool on);

    // Handlers, public for the page's tests.
    void OnFrisbeeSelected(DragObject* sender);
    void GameReadyGo();
    bool OnTouchAreaBegin(DragObject* sender);
    bool OnTouchAreaMoving(DragObject* sender, engine::Vec2 delta);
    bool OnTouchAreaEnd(DragObject* sender);
    void TouchEmitLine();
    void OnFrisbeeTriggerEnter(engine::GameObject& other, engine::Collider& col);
    void OnStarTriggerEnter(engine::GameObject& other, engine::Collider& col);
    // Called by name.
    void WaitForThrowFrisbee();
    void MoveCameraToDogTargetPos();
    void WaitFrisbeeArrive();
    void WaitEnable();
    // The fill routine's body; started at every arrival at the throw position.
    engine::Coroutine InitStars();
    // The frisbee counts a gem by its name, "1" to "4" after its picker tag.
    static bool IsFrisbeeName(const std::string& name);

    static void Describe(engine::TypeBuilder<P005Scene>& t);

private:
    engine::GameObject* FindInArt(const char* name) const;
    void Initilize();
    void InitAnimal();
    void InitDesk();
    void InitPos();
    void InitBtn();
    void InitEffect();
    void InitScreenDrag();
    void InitScreenWhite();
    void WirePicker();
    void ShowFrisbee(DragObject* sender);
    void ShowOkBtn();
    void HideOkBtn();
    void InitThrow();
    void OnArriveAtThrowPos();
    void ShowDesk();
    void ReposFrisbee();
    void FillSlot(engine::GameObject& slot);
    void InitAStar(engine::GameObject& star);
    void OnAniStarCompleted(const std::string& name, game_model::Entity* star, int loopTimes);
    void AddSlots(const char* what, int first, int last,
                  std::vector<engine::Ref<engine::GameObject>>& into);
    void WireSurface(DragObject* drag);

    // The camera's follow of the frisbee in flight, re-aimed every frame.
    engine::Tween mFollow;
};
