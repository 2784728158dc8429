#pragma once
// The cups page: a ball hides in one of three cups with doors; five times the doors close,
// the cups are shuffled by four swaps of neighbours, and the player taps the cup with the
// ball. The puppy jumps to the tapped cup, the doors open, and the guess pays gems: many
// when it was right, a few when it was wrong. The fifth guess wins the game.
#include <functional>
#include <vector>

#include "activities/base/PMiniGame.h"
#include "engine/tween/Tween.h"

class DragObject;
class P004AniAI;

class P004Scene : public PMiniGame {
    ENGINE_COMPONENT(P004Scene, PMiniGame)
public:
    static constexpr int kGuesses = 5;
    static constexpr float kPerUnit = 1.5f;  // seconds the puppy takes per unit of way
    // Cups stand at these world x, left to right; after a swap they are matched to the
    // nearest, so rounding in the turn cannot lose a cup.
    static constexpr float kSlots[3] = {-0.5f, 0.0f, 0.5f};
    static constexpr float kSlotTolerance = 0.1f;
    inline static const engine::Vec3 kCupRest{-90, 180, 0};

    engine::Ref<engine::GameObject> Art;
    engine::Ref<engine::GameObject> UIRoot;
    engine::Ref<engine::GameObject> AnimalPos;
    engine::Ref<P004AniAI> mAniAI;
    engine::Vec3 AniStartPos{0};
    engine::Ref<engine::GameObject> mCupRoot;
    engine::Ref<engine::GameObject> mRotateTarget;
    engine::Ref<engine::GameObject> mBall;
    std::vector<engine::Ref<DragObject>> Drags;
    std::vector<engine::Ref<engine::GameObject>> Targets, Doors, JumpPos, StartPos;
    std::vector<engine::Vec3> DoorPos;
    int mExchangeCount = 4;
    int mGuessIndex = 0;
    int mCurIndex = 0;
    int mGuessCount = 0;

    PageNumber GetPageNum() const override { return PageNumber::P004; }
    void SuperAwake() override;
    void InitGame() override;

    void CallRotate();
    bool OnBoxTouchBegin(DragObject* sender);

    // The name a cup takes by its world x: "01", "02", "03"; "" off every slot.
    static std::string SlotName(float worldX);
    // The neighbour pair a draw gives: (1, 2), (2, 3) or (2, 1); a from 1..3, r from 1..2.
    static std::pair<int, int> PairOf(int a, int r);

    static void Describe(engine::TypeBuilder<P004Scene>& t);

private:
    engine::GameObject* FindInArt(const char* name) const;
    void InitAnimal();
    void InitCup();
    void MoveBallToBox();
    void CloseDoor();
    void RotateBoxes(int count);
    void OnPairTurned();
    void RenameCups();
    void SetCupsTouchable(bool enable);
    void RestCups(std::function<void()> done);
    void ResetBox(DragObject* sender);
    void AniMoveToBox(int index);
    void AniRotate(std::function<void()> callback, float angle);
    void AniJumpToBox(int index);
    void BoxMoveUp(int index);
    void PayGuess();
    void AniJumpToStartPos(int index);
    void AniMoveToStartPos();
    void OnceCompleted(std::function<void()> handler);
    engine::GameObject* CupNamed(const std::string& name) const;

    // The pair's turn about the pivot, aimed again for each swap of a shuffle, and the
    // swap it is turning.
    engine::Tween mPairTurn;
    engine::Ref<engine::GameObject> mTurningLeft, mTurningRight;
    int mSwapsLeft = 0;
};
