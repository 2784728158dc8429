/*
 * Runs a shell game: a ball is hidden in one of three cups, the cups are shuffled, and the player
 * touches the one to open. SuperAwake sets up the puppy and the cups; from there each step starts
 * the next from a tween, clip or timer callback: doors close, pairs swap, a touch sends the puppy
 * to the cup, the doors open, the guess is paid and the puppy goes home. Touch is open only from
 * the end of a shuffle to the choice, so mCurIndex holds for the whole chain. A cup's tag stays
 * fixed while its name follows its place.
 */
#include "activities/cups/P004Scene.h"

#include <cmath>
#include <memory>

#include "activities/cups/P004AniAI.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "home/hud/AniInfoBox.h"

ENGINE_REGISTER(P004Scene)

using engine::GameObject;
using engine::Vec3;
using engine::WrapMode;
using game_model::GameManager;

namespace {

constexpr float kRestSeconds = 0.35f;
constexpr float kDoorDrop = 0.25f;
constexpr float kTurnSeconds = 0.65f;

// Runs `done` once, when the last of `count` parts has reported.
std::function<void()> AfterAll(int count, std::function<void()> done) {
    // The counter is shared because the returned function is copied into several tweens. A count
    // of 0 never runs done, and an absent part must still report or the chain stops.
    auto left = std::make_shared<int>(count);
    return [left, done] {
        if (--*left == 0 && done) done();
    };
}

}  // namespace

// CallRotate is registered because Invoke reaches it by this name.
void P004Scene::Describe(engine::TypeBuilder<P004Scene>& t) {
    t.Setting("Art", &P004Scene::Art)
        .Setting("UIRoot", &P004Scene::UIRoot)
        .Method("CallRotate", &P004Scene::CallRotate);
}

std::string P004Scene::SlotName(float worldX) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(worldX - kSlots[i]) <= kSlotTolerance) return "0" + std::to_string(i + 1);
    return "";
}

// Place 2 takes part in each swap: 1 gives {1, 2}, 3 gives {3, 2}, and 2 gives {2, 3} or {2, 1} by
// r. Places 1 and 3 never trade directly.
std::pair<int, int> P004Scene::PairOf(int a, int r) {
    if (a == 2) return {2, r == 1 ? 3 : 1};
    return {a, 2};
}

GameObject* P004Scene::FindInArt(const char* name) const {
    GameObject* go = ToolUtils::FindGameObjectByNameInAllChildren(Art.Get(), name);
    if (go == nullptr) engine::Log::Error(std::string("P004Scene: the scene has no ") + name);
    return go;
}

void P004Scene::OnceCompleted(std::function<void()> handler) {
    if (!mAniAI) return;
    // Add returns its token only after the handler has been built, so the handler holds a shared
    // slot that is filled afterwards. Removing itself makes the wait fire once, for whichever clip
    // ends next.
    auto token = std::make_shared<engine::Event<void()>::Token>();
    const engine::Ref<P004AniAI> ani = mAniAI;
    *token = mAniAI->OnAnimationCompleted.Add(
        [ani, token, handler] {
            if (ani) ani->OnAnimationCompleted.Remove(*token);
            handler();
        },
        this);
}

void P004Scene::SuperAwake() {
    PMiniGame::SuperAwake();
    InitAnimal();
    InitCup();
}

void P004Scene::InitGame() {
    PMiniGame::InitGame();
    GameManager::Instance().ShowDialog(1012, 3);
}

void P004Scene::InitAnimal() {
    AnimalPos = FindInArt("AnimalPos");
    if (!AnimalPos) return;
    mAniAI = P004AniAI::Replace(GameManager::Instance().SelectedAniKey, AnimalPos.Get(), true);
    if (!mAniAI) return;
    mAniAI->P004Scene_ = this;
    mAniAI->CurShadowType = game_model::Animal::ShadowType::None;
    // The puppy's home, to which AniMoveToStartPos brings it back after each guess.
    AniStartPos = mAniAI->GetTransform().Position();
}

void P004Scene::InitCup() {
    mRotateTarget = FindInArt("RotateTarget");
    mCupRoot = FindInArt("CupRoot");
    mBall = FindInArt("Ball");
    if (!mCupRoot || !mRotateTarget || !mBall) return;
    for (int i = 1; i <= 3; ++i) {
        GameObject* cup = ToolUtils::FindGameObjectByName(mCupRoot.Get(), "0" + std::to_string(i));
        DragObject* drag = cup ? cup->GetComponent<DragObject>() : nullptr;
        auto child = [cup](const char* name) { return ToolUtils::FindGameObjectByName(cup, name); };
        if (drag == nullptr || !child("DragObject") || !child("door") || !child("JumpPos") ||
            !child("StarPos")) {
            // A game without all three cups cannot be played; the page stays a still scene.
            engine::Log::Error("P004Scene: cup 0" + std::to_string(i) +
                               " is missing or incomplete");
            Drags.clear();
            return;
        }
        drag->CanDragMove = false;
        drag->NoTouchEffect = true;
        // The tag is the cup's lasting identity: it is the index plus one in the parallel lists
        // below and does not change, whereas RenameCups rewrites the name after each swap.
        drag->Tag = i;
        drag->OnTouchBegin.Add([this](DragObject* d) { return OnBoxTouchBegin(d); }, this);
        drag->SetEnabled(false);
        Drags.emplace_back(drag);
        Targets.emplace_back(child("DragObject"));
        Doors.emplace_back(child("door"));
        JumpPos.emplace_back(child("JumpPos"));
        StartPos.emplace_back(child("StarPos"));
        // The doors start open, so this is the open position that BoxMoveUp returns them to.
        DoorPos.push_back(child("door")->GetTransform().LocalPosition());
    }
    MoveBallToBox();
}

void P004Scene::MoveBallToBox() {
    const int k = engine::Random::Range(0, 3);
    // PayGuess compares this with a cup's tag, hence the shift to 1 to 3. It is set once; in later
    // rounds the ball stays in the same cup.
    mGuessIndex = k + 1;
    const engine::Ref<GameObject> ball = mBall;
    const engine::Ref<GameObject> place = Targets[size_t(k)];
    engine::Tweens::Move(ball->GetTransform(), place->GetTransform().Position(), 0.5f)
        .OnComplete([ball, place] {
            if (!ball || !place) return;
            engine::Transform& t = ball->GetTransform();
            t.SetParent(&place->GetTransform(), false);
            t.SetLocalPosition(Vec3(0));
            t.SetLocalScale(Vec3(1));
        });
    // The ball travels for 0.5 s, so it is parented to its cup before the doors begin to close at
    // 1.2 s.
    Invoke("CallRotate", 1.2f);
}

void P004Scene::CallRotate() {
    CloseDoor();
}

void P004Scene::CloseDoor() {
    if (Doors.empty()) return;
    // A Ref instead of a bare this lets late callbacks see that the scene is gone and do nothing.
    const engine::Ref<P004Scene> self(this);
    auto closed = AfterAll(int(Doors.size()), [self] {
        if (self) self->RotateBoxes(self->mExchangeCount);
    });
    for (size_t i = 0; i < Doors.size(); ++i) {
        if (!Doors[i]) {
            closed();
            continue;
        }
        engine::Tweens::LocalMove(Doors[i]->GetTransform(), DoorPos[i] + Vec3(0, 0, -kDoorDrop), 1)
            .OnComplete(closed);
    }
}

GameObject* P004Scene::CupNamed(const std::string& name) const {
    return ToolUtils::FindGameObjectByName(mCupRoot.Get(), name);
}

void P004Scene::SetCupsTouchable(bool enable) {
    for (const auto& d : Drags)
        if (d) d->SetEnabled(enable);
}

void P004Scene::RenameCups() {
    engine::Transform& root = mCupRoot->GetTransform();
    for (int i = 0; i < root.ChildCount(); ++i) {
        engine::Transform* cup = root.GetChild(i);
        Vec3 p = cup->Position();
        // The cup that was 01 and now stands on place 2 becomes 02, the name by which the next
        // swap looks it up. The digit also gives the slot index: '2' - '1' is 1.
        const std::string name = SlotName(p.x);
        if (name.empty()) {
            engine::Log::Warning("P004Scene: a cup stands off every place at x " +
                                 std::to_string(p.x));
            continue;
        }
        // Back exactly on its place, so no error can build up over the swaps.
        p.x = kSlots[name[1] - '1'];
        cup->SetPosition(p);
        cup->GetGameObject().SetName(name);
    }
}

void P004Scene::RotateBoxes(int count) {
    if (count <= 0) {
        SetCupsTouchable(true);
        return;
    }
    const int a = engine::Random::Range(1, 4);
    const int r = a == 2 ? engine::Random::Range(1, 3) : 0;
    const auto [ia, ib] = PairOf(a, r);
    GameObject* left = CupNamed("0" + std::to_string(ia));
    GameObject* right = CupNamed("0" + std::to_string(ib));
    if (left == nullptr || right == nullptr) {
        engine::Log::Warning("P004Scene: no pair to swap; the shuffle ends early");
        SetCupsTouchable(true);
        return;
    }
    engine::Transform& pivot = mRotateTarget->GetTransform();
    // The pivot stands halfway between the two and is unrotated before they are hung on it, so
    // half a turn puts each on the other's place: for cups at x 0 and 2 the pivot is at 1 and they
    // trade ends.
    pivot.SetPosition((left->GetTransform().Position() + right->GetTransform().Position()) * 0.5f);
    pivot.SetRotation(engine::Quat(1, 0, 0, 0));
    left->GetTransform().SetParent(&pivot, true);
    right->GetTransform().SetParent(&pivot, true);
    // Both signs end at the same places; only the way round differs.
    const float turn = engine::Random::Range(1, 3) == 1 ? 180.0f : -180.0f;
    // Stored before the tween is reused or made, because its completion callback carries only the
    // scene and reads the pair and the count from these members.
    mTurningLeft = left;
    mTurningRight = right;
    mSwapsLeft = count;
    // Each swap of the shuffle turns the pivot again from where it stands: the turn of
    // the swap before (finishing as this one is aimed) plays once more to its new end.
    const Vec3 end(0, turn, 0);
    if (mPairTurn.Target() == &pivot && mPairTurn.ChangeEndValue(end)) return;
    const engine::Ref<P004Scene> self(this);
    mPairTurn = engine::Tweens::Rotate(pivot, end, 0.5f, engine::RotateMode::FastBeyond360)
                    .SetDelay(0.5f)
                    .OnComplete([self] {
                        if (self) self->OnPairTurned();
                    });
}

void P004Scene::OnPairTurned() {
    if (!mCupRoot || !mRotateTarget) return;
    engine::Transform& root = mCupRoot->GetTransform();
    // The cups leave the pivot before it is reset, or the reset would swing them back. They also
    // have to be under the root again for RenameCups to reach them.
    if (mTurningLeft) mTurningLeft->GetTransform().SetParent(&root, true);
    if (mTurningRight) mTurningRight->GetTransform().SetParent(&root, true);
    mRotateTarget->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    RenameCups();
    for (int i = 0; i < root.ChildCount(); ++i)
        engine::Tweens::LocalRotate(*root.GetChild(i), kCupRest, kRestSeconds);
    // The names match the places again by now, so the next pair can be looked up; at 0 this call
    // opens the cups to touch instead.
    RotateBoxes(mSwapsLeft - 1);
}

void P004Scene::RestCups(std::function<void()> done) {
    auto rested = AfterAll(int(Drags.size()), std::move(done));
    for (const auto& d : Drags) {
        if (!d) {
            rested();
            continue;
        }
        engine::Tweens::LocalRotate(d->GetTransform(), kCupRest, kRestSeconds).OnComplete(rested);
    }
}

bool P004Scene::OnBoxTouchBegin(DragObject* sender) {
    mCurIndex = sender->Tag;
    ResetBox(sender);
    return false;
}

void P004Scene::ResetBox(DragObject* /*sender*/) {
    // Locked first, so a second touch cannot start another run while the puppy is on its way.
    SetCupsTouchable(false);
    const engine::Ref<P004Scene> self(this);
    RestCups([self] {
        if (self) self->AniMoveToBox(self->mCurIndex);
    });
    UiServices::PlaySoundEffect("Common:button");
}

void P004Scene::AniMoveToBox(int index) {
    if (!mAniAI || index < 1 || index > int(StartPos.size())) return;
    mAniAI->PlayAnimation("A_run", WrapMode::Loop, 0.65f, 0.9f);
    engine::Transform& t = mAniAI->GetTransform();
    const Vec3 to = StartPos[size_t(index - 1)]->GetTransform().Position();
    // Time grows with distance, so with linear easing the puppy runs at one speed to near and far
    // cups.
    const float seconds = kPerUnit * glm::length(to - t.Position());
    const engine::Ref<P004Scene> self(this);
    engine::Tweens::Move(t, to, seconds)
        .SetDelay(0.8f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, index] {
            if (!self) return;
            self->AniRotate(
                [self, index] {
                    if (self) self->AniJumpToBox(index);
                },
                0);
        });
}

void P004Scene::AniRotate(std::function<void()> callback, float angle) {
    if (!mAniAI) return;
    engine::Transform& t = mAniAI->GetTransform();
    // Drops whatever tween still runs on the puppy's transform, so a move started before the turn
    // does not go on during it.
    engine::Tweens::Kill(&t);
    engine::Tween tw = engine::Tweens::LocalRotate(t, Vec3(0, angle, 0), kTurnSeconds);
    if (callback) tw.OnComplete(std::move(callback));
}

void P004Scene::AniJumpToBox(int index) {
    mAniAI->PlayAnimation("A_jump", WrapMode::Once, 0.65f, 0.9f);
    const engine::Ref<P004Scene> self(this);
    // The end of the jump clip, not of the move below, sets the next step going: turn round, idle,
    // then open the doors.
    OnceCompleted([self] {
        if (!self || !self->mAniAI) return;
        self->AniRotate(
            [self] {
                if (!self || !self->mAniAI) return;
                self->mAniAI->PlayAnimation("C_idle", WrapMode::Loop, 0.1f, 0.9f);
                self->BoxMoveUp(self->mCurIndex);
            },
            180);
        self->mAniAI->PlayAnimation("A_run", WrapMode::Loop, 0.25f, 0.9f);
    });
    engine::Tweens::Move(mAniAI->GetTransform(),
                         JumpPos[size_t(index - 1)]->GetTransform().Position(), 0.5f)
        .SetDelay(0.8f);
}

void P004Scene::BoxMoveUp(int index) {
    SetCupsTouchable(false);
    // Nothing waits for this; the doors alone decide when the guess is paid.
    RestCups(nullptr);
    ++mGuessCount;
    const engine::Ref<P004Scene> self(this);
    auto opened = AfterAll(int(Doors.size()), [self, index] {
        if (!self) return;
        self->PayGuess();
        self->AniJumpToStartPos(index);
    });
    for (size_t i = 0; i < Doors.size(); ++i) {
        if (!Doors[i]) {
            opened();
            continue;
        }
        engine::Tweens::LocalMove(Doors[i]->GetTransform(), DoorPos[i], kRestSeconds)
            .SetDelay(0.5f)
            .OnComplete(opened);
    }
}

void P004Scene::PayGuess() {
    GameManager& gm = GameManager::Instance();
    GameObject* puppy = mAniAI ? &mAniAI->GetGameObject() : nullptr;
    // Both sides are tags, so the check holds wherever the shuffle left the cup: a ball put in cup
    // 2 is found by tag 2 alone.
    if (mGuessIndex == mCurIndex) {
        // The upper bound is exclusive, so a right guess pays 20 to 29 gems and a wrong one 10 to
        // 14.
        const int gems = engine::Random::Range(20, 30);
        if (AniInfo)
            AniInfo->AddGem(puppy, gems);
        else
            gm.AddGem(puppy, gems);
        if (mAniAI && mAniAI->EffectPos) Common::ShowParticles("Step", mAniAI->EffectPos.Get(), 2);
        UiServices::PlaySoundEffect("Common:boom");
        gm.ShowDialog(1013, 3);
    } else {
        const int gems = engine::Random::Range(10, 15);
        if (AniInfo)
            AniInfo->AddGem(gems);
        else
            gm.AddGemCount(gems);
        UiServices::PlaySoundEffect("Common:Fail");
        gm.ShowDialog(1014, 3);
    }
}

void P004Scene::AniJumpToStartPos(int index) {
    if (!mAniAI) return;
    mAniAI->PlayAnimation("A_jump", WrapMode::Once, 0.65f, 0.9f);
    const engine::Ref<P004Scene> self(this);
    OnceCompleted([self] {
        if (!self || !self->mAniAI) return;
        self->AniRotate(
            [self] {
                if (self) self->AniMoveToStartPos();
            },
            -90);
        self->mAniAI->PlayAnimation("A_run", WrapMode::Loop, 0.25f, 0.9f);
    });
    engine::Tweens::Move(mAniAI->GetTransform(),
                         StartPos[size_t(index - 1)]->GetTransform().Position(), 0.5f)
        .SetDelay(0.8f);
}

void P004Scene::AniMoveToStartPos() {
    engine::Transform& t = mAniAI->GetTransform();
    const float seconds = kPerUnit * glm::length(AniStartPos - t.Position());
    const engine::Ref<P004Scene> self(this);
    engine::Tweens::Move(t, AniStartPos, seconds).SetEase(engine::Ease::Linear).OnComplete([self] {
        if (!self) return;
        self->AniRotate(
            [self] {
                if (!self) return;
                // BoxMoveUp has already counted this round. Another one starts by closing the
                // doors, still open from this guess, and the ball is not placed anew.
                if (self->mGuessCount < kGuesses) {
                    self->Invoke("CallRotate", 1.2f);
                    if (self->mAniAI)
                        self->mAniAI->PlayAnimation("C_idle", WrapMode::Loop, 0.25f, 0.9f);
                } else {
                    ToolUtils::InstantiatePrefab("Particles/TrainFinish/TrainFinish",
                                                 self->UIRoot.Get(), true);
                    self->CompleteGame(1, 50, 100);
                }
            },
            60);
    });
}
