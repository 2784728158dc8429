#pragma once
// The arrow-swipe page: the selected puppy flies among the sky islands while rows of arrows
// appear on a strip at the bottom of the screen. Each swipe must follow the next arrow, left
// to right; a wrong one sends the player back to the row's first arrow. A finished row pays
// 10 gems, and the tenth wins the game.
#include <array>
#include <vector>

#include "activities/base/PMiniGame.h"

namespace engine {
class UISprite;
}
class DragObject;
class P007ArrowPanel;
class P007EvalutePopup;
class P007Pony;

class P007Scene : public PMiniGame {
    ENGINE_COMPONENT(P007Scene, PMiniGame)
public:
    enum class GameState { JumpHurdle = 0, Grassheap = 1, Fly = 2 };
    // The values a swipe writes into the surface's Tag.
    enum Direction { Up = 1, Down = 2, Right = 3, Left = 4 };
    using OnEventMove = engine::Event<void(DragObject*)>;
    using OnEventPony = engine::Event<void()>;

    static constexpr int kRows = 10;
    static constexpr int kGemsPerRow = 10;
    static constexpr const char* kArrowSprite = "arrow_01";
    static constexpr int kArrowDepth = 2147483647;
    static constexpr float kNextRowDelay = 1;
    static constexpr float kMarkerSeconds = 0.3f;
    inline static const engine::Color kRight{0, 1, 0, 1};
    inline static const engine::Color kPlain{1, 1, 1, 1};

    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;
    engine::AssetPath GameUIAtlas;

    engine::Ref<P007Pony> mP007Pony;
    engine::Ref<DragObject> mDragFly;
    engine::Ref<P007ArrowPanel> mP007ArrowPanel;
    engine::Ref<P007EvalutePopup> mP007EvalutePopup;
    std::vector<int> ArrowDirIDs;
    std::vector<engine::Ref<engine::UISprite>> ArrowSprs;
    int mCurrArrowCount = 3;
    int mCurrFlyTime = 0;
    int mTouchTime = 0;
    engine::Vec2 mDelta{0};
    bool bMoved = false;
    GameState mGameState = GameState::JumpHurdle;

    OnEventMove OnFlyMoveUp;
    OnEventMove OnFlyMoveDown;
    OnEventMove OnFlyMoveRight;
    OnEventMove OnFlyMoveLeft;
    OnEventPony OnEventFlyMiss;
    OnEventPony OnEventFlySuccess;

    // The swipe a last drag step stands for: the larger axis decides, sideways on a tie.
    static Direction DirectionOf(engine::Vec2 delta);
    // Degrees about the screen normal that turn the upward arrow sprite to the direction.
    static float RotationOf(int direction);
    // Arrows in the row with the 0-based index flyTime.
    static int ArrowCountFor(int flyTime);
    // Local x of each arrow on the panel, left to right.
    static std::vector<float> ArrowPositions(int arrowCount);

    PageNumber GetPageNum() const override { return PageNumber::P007; }
    void SuperAwake() override;
    void SuperStart() override { PMiniGame::SuperStart(); }
    void InitGame() override { PMiniGame::InitGame(); }
    void SuperDestroy() override { PMiniGame::SuperDestroy(); }

    bool OnFlyTouchBegin(DragObject* sender);
    bool OnFlyMoving(DragObject* sender, engine::Vec2 delta);
    bool OnFlyTouchEnd(DragObject* sender);
    void OnEventSpcCompleted();
    void WaitShowNextRoundArrow();
    void ShowGameReward();
    void OnAniAtoBCompleted();
    void SetDragFlyEnable(bool enable);

    static void Describe(engine::TypeBuilder<P007Scene>& t);

private:
    void Initialize();
    void InitAnimal();
    void InitFly();
    void SetGameState(GameState state);
    void ShowRoundArrow(int arrowCount);
    void ShowSingleArrow(float offset, int index);
    void InitArrow(float offset, float angle, int index);
    void MoveFlyArrow(DragObject* sender);
    void RightSwipe();
    void WrongSwipe();
    void MoveTargetTo(int arrow);
};
