/*
 * Runs the arrow-swipe game as a loop of rows. Awake sets up the pony, the drag surface and the
 * strip, then starts the pony's opening trick; its end slides the strip in and lays out the first
 * row. Each drag end becomes a direction, which MoveFlyArrow compares with ArrowDirIDs at
 * mTouchTime, and RightSwipe or WrongSwipe moves on or starts the row again. ArrowDirIDs and
 * ArrowSprs must keep the same length and order, since one index reads both. The drag surface is
 * off between rows, so no swipe is judged against a finished one.
 */
#include "activities/arrows/P007Scene.h"

#include <cmath>

#include "activities/arrows/P007ArrowPanel.h"
#include "activities/arrows/P007EvalutePopup.h"
#include "activities/arrows/P007Pony.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/WidgetTweens.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"
#include "home/hud/AniInfoBox.h"
#include "home/ui/SwitchPage.h"

ENGINE_REGISTER(P007Scene)

using engine::GameObject;
using engine::Vec3;
using game_model::GameManager;

namespace {

void PlayUnlessPlaying(const char* key) {
    if (!Common::IsPlaySoundEffect(key)) Common::PlaySoundEffect(key);
}

const char* LogLineOf(P007Scene::Direction d) {
    switch (d) {
        case P007Scene::Up:
            return "Move Up!!";
        case P007Scene::Down:
            return "Move Down!!";
        case P007Scene::Right:
            return "Move Right!!";
        case P007Scene::Left:
            return "Move Left!!";
    }
    return "";
}

}  // namespace

void P007Scene::Describe(engine::TypeBuilder<P007Scene>& t) {
    // Invoke uses WaitShowNextRoundArrow by the name given here, so RightSwipe must pass the same
    // string.
    t.Setting("Art", &P007Scene::Art)
        .Setting("UIRoot", &P007Scene::UIRoot)
        .Setting("GameUIAtlas", &P007Scene::GameUIAtlas)
        .Method("WaitShowNextRoundArrow", &P007Scene::WaitShowNextRoundArrow);
}

P007Scene::Direction P007Scene::DirectionOf(engine::Vec2 delta) {
    // A step of (3, -8) gives Down and (5, 5) gives Right. A zero step is a tie with x not above
    // 0, so it gives Left.
    if (std::fabs(delta.y) > std::fabs(delta.x)) return delta.y > 0 ? Up : Down;
    return delta.x > 0 ? Right : Left;
}

float P007Scene::RotationOf(int direction) {
    switch (direction) {
        case Down:
            return 180;
        case Right:
            return -90;
        case Left:
            return 90;
        default:
            return 0;
    }
}

int P007Scene::ArrowCountFor(int flyTime) {
    // Rows 0 to 3 have three arrows, 4 to 6 four and 7 to 9 five, which makes 39 arrows for a
    // whole game.
    if (flyTime >= 7) return 5;
    if (flyTime >= 4) return 4;
    return 3;
}

std::vector<float> P007Scene::ArrowPositions(int arrowCount) {
    switch (arrowCount) {
        case 3:
            return {-200, 0, 200};
        case 4:
            return {-300, -100, 100, 300};
        case 5:
            return {-300, -150, 0, 150, 300};
        default:
            break;
    }
    std::vector<float> xs;
    for (int i = 0; i < arrowCount; ++i) xs.push_back(-200.0f + 100.0f * float(i));
    return xs;
}

void P007Scene::SuperAwake() {
    PMiniGame::SuperAwake();
    Initialize();
}

void P007Scene::Initialize() {
    InitAnimal();
    InitFly();
    mP007EvalutePopup = P007EvalutePopup::Generate();
    // Comes last because it starts the trick whose end calls OnEventSpcCompleted, which needs the
    // panel made in InitFly.
    SetGameState(GameState::Fly);
}

void P007Scene::InitAnimal() {
    GameObject* pos = ToolUtils::FindGameObjectByNameInAllChildren(Art.Get(), "AnimalPos");
    if (pos == nullptr) {
        engine::Log::Error("P007Scene: the scene has no AnimalPos");
        return;
    }
    mP007Pony = P007Pony::Replace(GameManager::Instance().SelectedAniKey, pos, true);
    if (!mP007Pony) return;
    mP007Pony->bInitCollider = false;
    // The scene has to be set before InitEvent, which returns without subscribing when it has
    // none.
    mP007Pony->P007Scene_(this);
    mP007Pony->InitEvent();
    mP007Pony->InitPos();
    mP007Pony->OnEventSpcCompleted.Add([this] { OnEventSpcCompleted(); }, this);
    GameObject& dog = mP007Pony->GetGameObject();
    auto* body = dog.AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
}

void P007Scene::InitFly() {
    GameObject* fly = ToolUtils::FindGameObjectByNameInAllChildren(Art.Get(), "DragFly");
    mDragFly = fly ? fly->GetComponent<DragObject>() : nullptr;
    if (!mDragFly) {
        engine::Log::Error("P007Scene: the scene has no DragFly with a DragObject");
    } else {
        mDragFly->OnTouchBegin.Add([this](DragObject* d) { return OnFlyTouchBegin(d); }, this);
        mDragFly->OnMoving.Add([this](DragObject* d, engine::Vec2 v) { return OnFlyMoving(d, v); },
                               this);
        mDragFly->OnTouchEnd.Add([this](DragObject* d) { return OnFlyTouchEnd(d); }, this);
    }
    // Swipes stay off until the strip has slid in and its first row is laid out.
    SetDragFlyEnable(false);
    mP007ArrowPanel = P007ArrowPanel::Generate();
    if (mP007ArrowPanel) mP007ArrowPanel->Init();
}

void P007Scene::SetGameState(GameState state) {
    if (state == GameState::Fly && mP007Pony) {
        mP007Pony->FlyStart();
        mP007Pony->PonyFlySpc();
    }
    engine::Log::Info("Fly!!!");
    mGameState = state;
}

void P007Scene::SetDragFlyEnable(bool enable) {
    if (mDragFly) mDragFly->GetGameObject().SetActive(enable);
}

void P007Scene::OnEventSpcCompleted() {
    if (!mP007ArrowPanel) return;
    // The slide may finish after the scene is gone, so the callback checks a Ref instead of using
    // this.
    const engine::Ref<P007Scene> self(this);
    mP007ArrowPanel->Show([self] {
        if (!self) return;
        self->ShowRoundArrow(self->mCurrArrowCount);
        self->SetDragFlyEnable(true);
    });
}

void P007Scene::ShowRoundArrow(int arrowCount) {
    // The arrows are made at a plain spacing of 100 and then moved to the row's own layout: four
    // arrows go from -200, -100, 0, 100 to -300, -100, 100, 300.
    for (int i = 0; i < arrowCount; ++i) ShowSingleArrow(-200.0f + 100.0f * float(i), i);
    const std::vector<float> xs = ArrowPositions(arrowCount);
    for (size_t i = 0; i < ArrowSprs.size() && i < xs.size(); ++i)
        if (ArrowSprs[i]) ArrowSprs[i]->GetTransform().SetLocalPosition(Vec3(xs[i], 0, 0));
    if (!mP007ArrowPanel || !mP007ArrowPanel->mTargetSpr) return;
    // The marker is faded out at this point, so it can jump to the first arrow and then fade in
    // there.
    if (!ArrowSprs.empty() && ArrowSprs[0])
        mP007ArrowPanel->mTargetSpr->GetTransform().SetLocalPosition(
            ArrowSprs[0]->GetTransform().LocalPosition());
    mP007ArrowPanel->ShowTarget();
}

void P007Scene::ShowSingleArrow(float offset, int index) {
    // The upper bound is left out, so the draw gives 1 to 4, the values of Direction. Draws are
    // independent, so neighbours may match.
    const int id = engine::Random::Range(1, 5);
    InitArrow(offset, RotationOf(id), index);
    ArrowDirIDs.push_back(id);
}

void P007Scene::InitArrow(float offset, float angle, int index) {
    engine::UISprite* spr = nullptr;
    if (mP007ArrowPanel) {
        GameObject* go = engine::UITools::AddChild(mP007ArrowPanel->GetGameObject(), "Arrow");
        spr = engine::UITools::AddSprite(*go, engine::UIAtlas::Load(GameUIAtlas.path), kArrowSprite,
                                         kArrowDepth);
        spr->MakePixelPerfect();
        engine::Transform& t = go->GetTransform();
        t.SetLocalEulerAngles(Vec3(0, 0, angle));
        t.SetLocalPosition(Vec3(offset, 0, 0));
        spr->SetAlpha(0);
        // Later arrows take longer to fade in: 0.25 seconds for the first, 1.45 for the third.
        fwui::AlphaTo(*spr, 1, 0.25f + 0.6f * float(index)).SetEase(engine::Ease::OutBack);
    }
    // Kept even without a panel, so the row's directions and sprites stay in step.
    ArrowSprs.emplace_back(spr);
}

bool P007Scene::OnFlyTouchBegin(DragObject* /*sender*/) {
    bMoved = false;
    return false;
}

bool P007Scene::OnFlyMoving(DragObject* /*sender*/, engine::Vec2 delta) {
    // Overwritten, not added up: only the last step counts, so a swipe to the right that ends in
    // an upward hook reads as Up.
    mDelta = delta;
    bMoved = true;
    return false;
}

bool P007Scene::OnFlyTouchEnd(DragObject* sender) {
    // A tap without a move isn't a swipe and must not be judged on the mDelta left by an earlier
    // one.
    if (!bMoved) return false;
    const Direction d = DirectionOf(mDelta);
    switch (d) {
        case Up:
            OnFlyMoveUp.Raise(sender);
            break;
        case Down:
            OnFlyMoveDown.Raise(sender);
            break;
        case Right:
            OnFlyMoveRight.Raise(sender);
            break;
        case Left:
            OnFlyMoveLeft.Raise(sender);
            break;
    }
    sender->Tag = d;
    engine::Log::Info(LogLineOf(d));
    MoveFlyArrow(sender);
    return false;
}

void P007Scene::MoveTargetTo(int arrow) {
    if (!mP007ArrowPanel || !mP007ArrowPanel->mTargetSpr) return;
    if (arrow < 0 || arrow >= int(ArrowSprs.size()) || !ArrowSprs[size_t(arrow)]) return;
    engine::Transform& t = mP007ArrowPanel->mTargetSpr->GetTransform();
    // A second swipe may come before the last move has ended; the old tween is dropped so the
    // marker heads for the newest arrow.
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, ArrowSprs[size_t(arrow)]->GetTransform().LocalPosition(),
                              kMarkerSeconds);
}

void P007Scene::MoveFlyArrow(DragObject* sender) {
    // A swipe that arrives with no row on the strip has nothing to match.
    if (mTouchTime < 0 || mTouchTime >= int(ArrowDirIDs.size())) return;
    if (ArrowDirIDs[size_t(mTouchTime)] == sender->Tag)
        RightSwipe();
    else
        WrongSwipe();
}

void P007Scene::RightSwipe() {
    if (mTouchTime == int(ArrowSprs.size()) - 1) {
        if (mP007ArrowPanel) mP007ArrowPanel->HideTarget();
    } else {
        MoveTargetTo(mTouchTime + 1);
    }
    if (engine::UISprite* arrow = ArrowSprs[size_t(mTouchTime)].Get()) arrow->SetColor(kRight);
    PlayUnlessPlaying("Common:boom");
    // In a row of three, indices 0 and 1 leave here; index 2 gives 2 + 1 == 3 and falls through to
    // the finished row.
    if (mTouchTime + 1 != mCurrArrowCount) {
        ++mTouchTime;
        return;
    }
    SetDragFlyEnable(false);
    GameObject* dog = mP007Pony ? &mP007Pony->GetGameObject() : nullptr;
    if (AniInfo)
        AniInfo->AddGem(dog, kGemsPerRow);
    else
        GameManager::Instance().AddGem(dog, kGemsPerRow);
    // Row index 9 is the tenth and last. OnEventFlySuccess isn't raised here, so the pony plays
    // AtoB in place of its usual hop.
    if (mCurrFlyTime == kRows - 1) {
        ToolUtils::InstantiatePrefab("Particles/TrainFinish/TrainFinish", UIRoot.Get(), true);
        if (mP007ArrowPanel) mP007ArrowPanel->Hide();
        const engine::Ref<P007Scene> self(this);
        SwitchPage::Show(
            [self] {
                if (self) self->ShowGameReward();
            },
            1, 2);
        if (mP007Pony) {
            mP007Pony->PlayAnimation("AtoB", engine::WrapMode::Once, 0.1f, 0.9f);
            mP007Pony->OnceCompleted([self] {
                if (self) self->OnAniAtoBCompleted();
            });
        }
    } else {
        OnEventFlySuccess.Raise();
        PlayUnlessPlaying("Common:Win");
        Invoke("WaitShowNextRoundArrow", kNextRowDelay);
    }
}

void P007Scene::WrongSwipe() {
    // ArrowDirIDs isn't drawn again, so the player repeats the same row from its first arrow, with
    // the green ones turned back to white.
    if (!ArrowSprs.empty()) MoveTargetTo(0);
    OnEventFlyMiss.Raise();
    for (const auto& arrow : ArrowSprs)
        if (arrow) arrow->SetColor(kPlain);
    mTouchTime = 0;
    PlayUnlessPlaying("Common:Dogbark");
}

void P007Scene::WaitShowNextRoundArrow() {
    for (const auto& arrow : ArrowSprs)
        if (arrow) engine::Object::Destroy(&arrow->GetGameObject());
    // ShowSingleArrow appends, so old entries must go first; otherwise the new row would sit
    // behind them and mTouchTime 0 would read an old direction.
    ArrowDirIDs.clear();
    ArrowSprs.clear();
    mTouchTime = 0;
    // Goes up before the count is looked up: leaving row 3 makes it 4, and the new row gets four
    // arrows.
    ++mCurrFlyTime;
    mCurrArrowCount = ArrowCountFor(mCurrFlyTime);
    ShowRoundArrow(mCurrArrowCount);
    SetDragFlyEnable(true);
}

void P007Scene::OnAniAtoBCompleted() {
    if (mP007Pony) mP007Pony->PlayAnimation("B_idle", engine::WrapMode::Once, 0.1f, 0.9f);
}

void P007Scene::ShowGameReward() {
    PlayUnlessPlaying("Common:Win");
    // With the upper bound left out, exp is 10 to 19 and gems 80 to 99.
    const int exp = engine::Random::Range(10, 20);
    const int gems = engine::Random::Range(80, 100);
    CompleteGame(2, exp, gems);
}
