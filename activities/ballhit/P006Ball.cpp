/*
 * Turns touches into select and throw events and carries the ball through a rally by way of
 * mCurState. A press in WaitHitBall moves to HittingBall and leads to OnThrowed, whose listener
 * picks the target and calls PlayerHitBall to start the flight. DogHitBall sends the ball back,
 * and OnUpdate reopens WaitHitBall once it is near enough, while Restart does the same after a
 * miss. Tweens and flights move the same transform, so the methods that start a tween on it kill
 * the running ones first.
 */
#include "activities/ballhit/P006Ball.h"

#include "engine/fx/Fx.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/media/Common.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(P006Ball)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// The three methods are registered because Invoke and CancelInvoke reach them by these strings; a
// rename has to change both places.
void P006Ball::Describe(engine::TypeBuilder<P006Ball>& t) {
    t.Setting("Index", &P006Ball::Index)
        .Setting("PlayerHitBallVerticalVelocity", &P006Ball::PlayerHitBallVerticalVelocity)
        .Setting("PlayerHitBallGravity", &P006Ball::PlayerHitBallGravity)
        .Setting("DogHitBallVerticalVelocity", &P006Ball::DogHitBallVerticalVelocity)
        .Setting("DogHitBallGravity", &P006Ball::DogHitBallGravity)
        .Setting("BallRotateSpeed", &P006Ball::BallRotateSpeed)
        .Method("OnThrowBall", &P006Ball::OnThrowBall)
        .Method("OnOpenPerfectHit", &P006Ball::OnOpenPerfectHit)
        .Method("OnClosePerfectHit", &P006Ball::OnClosePerfectHit);
}

// Balls 1 and 2 show the plain effect however well they are timed; the perfect window only changes
// the picture from ball 3 on.
const char* P006Ball::PlayerHitEffect(int index, bool perfect) {
    if (index <= 2) return "Particles/HitBall/HitBall";
    return perfect ? "Particles/HitBall/HitBallPerfect" : "Particles/HitBall/HitBallGreat";
}

// The last hit wins over the index, so even ball 1 ends with HitBallEnd.
const char* P006Ball::DogHitEffect(int index, bool isLastHit) {
    if (isLastHit) return "Particles/HitBall/HitBallEnd";
    return index <= 2 ? "Particles/HitBall/HitBall" : "Particles/HitBall/HitBallPerfect";
}

void P006Ball::SuperAwake() {
    ThrowObj::SuperAwake();
    mArtRoot = GameObject::Find("Art");
    GameObject* self = &GetGameObject();
    mEffectRoot = ToolUtils::FindGameObjectByNameInAllChildren(self, "EffectRoot");
    mHintRoot = ToolUtils::FindGameObjectByNameInAllChildren(self, "HintRoot");
    mBackEffectRoot = ToolUtils::FindGameObjectByNameInAllChildren(self, "BackEffectRoot");
    mBall = ToolUtils::FindGameObjectByNameInAllChildren(self, "Ball");
    const int charLayer = engine::Layers::NameToLayer("CHAR");
    if (mBall && charLayer >= 0) mBall->SetLayer(charLayer);
    if (!mBall) engine::Log::Error("P006Ball: '" + self->Name() + "' has no model \"Ball\"");
    // The place the ball has in the scene becomes its unselected position, so it must be read
    // before the ball is moved. With a local y of 1, selected is 1.2 and hidden 0.4; the ball
    // starts hidden and stays down until Show.
    engine::Transform& t = GetTransform();
    const Vec3 p = t.LocalPosition();
    mSelectPos = p + Vec3(0, 0.2f, 0);
    mUnSelectPos = p;
    mHidePos = p - Vec3(0, 0.6f, 0);
    t.SetLocalPosition(mHidePos);
}

// A missing root, prefab or particle system gives an empty Ref, which PlayFx ignores, so a ball
// lacking an effect still plays. The system is stopped here and waits for PlayFx.
engine::Ref<engine::ParticleSystem> P006Ball::MakeFx(const std::string& path, GameObject* root) {
    if (root == nullptr) return {};
    GameObject* go = ToolUtils::InstantiatePrefab(path, root, true);
    if (go == nullptr) return {};
    auto* ps = go->GetComponent<engine::ParticleSystem>();
    if (ps == nullptr) return {};
    ps->PlayOnAwake = false;
    ps->Stop(true, true);
    return ps;
}

void P006Ball::SuperStart() {
    ThrowObj::SuperStart();
    // Index picks the trail, 3 giving Ball_03, so it has to be set before the ball starts.
    mTrailFx = MakeFx("Particles/Ball/Ball_0" + std::to_string(Index), &GetGameObject());
    mNoteFx = MakeFx("Particles/Note/Note", mHintRoot.Get());
    mHitTipFx = MakeFx("Particles/HitBall_tip/HitBall_tip", mHintRoot.Get());
    // Seeds the spin, so the first update does not measure a jump from the origin.
    if (mBall) mLastPos = mBall->GetTransform().Position();
}

void P006Ball::PlayFx(const engine::Ref<engine::ParticleSystem>& fx, bool play) {
    if (!fx) return;
    if (play)
        fx->Play();
    else
        fx->Stop();
}

void P006Ball::OnUpdate() {
    ThrowObj::OnUpdate();
    // Only a ball on its way back opens for hitting here, and the state change makes this run once
    // per return. The perfect window is then open from 0.3 to 0.5 seconds later; calls left from
    // an earlier return are cancelled so they cannot open or close it at the wrong time.
    if (mCurState == State::DogThrowing && GetTransform().LocalPosition().z <= kHitOpenZ) {
        PlayFx(mHitTipFx, true);
        mIsPerfectHit = false;
        mCurState = State::WaitHitBall;
        CancelInvoke("OnOpenPerfectHit");
        CancelInvoke("OnClosePerfectHit");
        Invoke("OnOpenPerfectHit", kPerfectOpens);
    }
    if (!mBall) return;
    engine::Transform& model = mBall->GetTransform();
    const Vec3 now = model.Position();
    if (mIsLaunching) {
        // The axis lies level and square to the movement, so the ball rolls the way it flies:
        // moving along +z gives +x. Straight up or down, or at rest, the cross product is zero and
        // normalizing it would give NaN, hence the length check.
        const Vec3 axis = glm::cross(now - mLastPos, Vec3(0, -1, 0));
        if (glm::length(axis) > 1e-6f) {
            // The axis is found in world space, but Rotate turns in the model's own space.
            const Vec3 local = glm::normalize(model.InverseTransformDirection(axis));
            model.Rotate(local, BallRotateSpeed * engine::Time::DeltaTime(), engine::Space::Self);
        }
    }
    // Kept up to date outside flights too, so a launch does not start its spin from an old
    // position.
    mLastPos = now;
}

void P006Ball::OnOpenPerfectHit() {
    mIsPerfectHit = true;
    Invoke("OnClosePerfectHit", kPerfectLasts);
}

void P006Ball::OnClosePerfectHit() {
    mIsPerfectHit = false;
}

Vec2 P006Ball::TouchPosition() {
    if (engine::UICamera::CurrentTouch != nullptr) return engine::UICamera::CurrentTouch->pos;
    return engine::UICamera::LastTouchPosition;
}

// Converted from pixels to the units that kSwipeUp and kTapSlop are given in, so the thresholds do
// not depend on the screen's resolution.
Vec2 P006Ball::TravelSincePress() const {
    return ToolUtils::Pixel2Wudge(TouchPosition() - mTouchPos);
}

// What a touch means depends on the state; while the ball flies or is Idle it is ignored.
void P006Ball::OnPress(bool down) {
    switch (mCurState) {
        case State::Start:
            if (down) {
                mTouchPos = TouchPosition();
                if (mBall) engine::Tweens::Scale(mBall->GetTransform(), 1.1f, 0.15f);
                return;
            }
            mTouchOffset = TravelSincePress();
            // The release decides on the rack. Travel of (30, 150) throws with x 30, (3, 4) has
            // length 5 and selects, and (50, 20) does neither.
            if (mTouchOffset.y > kSwipeUp)
                OnThrowed.Raise(this, mTouchOffset.x);
            else if (glm::length(mTouchOffset) < kTapSlop)
                OnSelected.Raise(this);
            if (mBall) engine::Tweens::Scale(mBall->GetTransform(), 1.0f, 0.15f);
            return;
        case State::WaitHitBall:
            if (!down) return;
            // A held finger throws by itself after 0.06 seconds, which leaves a moment for OnDrag
            // to set the direction. The offset is cleared so that an earlier touch cannot steer
            // this throw.
            Invoke("OnThrowBall", kHoldToHit);
            mTouchPos = TouchPosition();
            mCurState = State::HittingBall;
            mTouchOffset = Vec2(0);
            return;
        case State::HittingBall:
            // A quick tap throws on its release.
            if (IsInvoking("OnThrowBall")) {
                CancelInvoke("OnThrowBall");
                OnThrowed.Raise(this, mTouchOffset.x);
            }
            return;
        default:
            return;
    }
}

void P006Ball::OnDrag(Vec2 /*delta*/) {
    // Measured from the press, not summed from the deltas. On the rack the offset is taken at the
    // release instead.
    if (mCurState == State::HittingBall) mTouchOffset = TravelSincePress();
}

void P006Ball::OnThrowBall() {
    OnThrowed.Raise(this, mTouchOffset.x);
}

void P006Ball::IsSelected(bool selected) {
    mIsSelected = selected;
    RefreshSelected();
}

// Selecting also moves the ball to WaitHitBall, so its next press hits it instead of selecting
// again. Deselecting returns it to Start, where tap and swipe count.
void P006Ball::RefreshSelected() {
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    if (mIsSelected) {
        mCurState = State::WaitHitBall;
        engine::Tweens::LocalMove(t, mSelectPos, 0.3f).SetEase(engine::Ease::OutBack);
        PlayFx(mNoteFx, true);
    } else {
        mCurState = State::Start;
        engine::Tweens::LocalMove(t, mUnSelectPos, 0.15f).SetEase(engine::Ease::Linear);
        PlayFx(mNoteFx, false);
    }
}

void P006Ball::ShowHitEffect(const char* path, const engine::Ref<GameObject>& root) {
    if (!root) return;
    GameObject* fx = ToolUtils::InstantiatePrefab(path, root.Get(), true);
    // Left where the hit happened, not carried along with the ball.
    if (fx != nullptr && mArtRoot) fx->GetTransform().SetParent(&mArtRoot->GetTransform(), true);
}

// Returns what Launch gives, which the page passes to the puppy as the flight's duration.
float P006Ball::PlayerHitBall(ED_Void_Go callback, Vec3 targetPos) {
    PlayFx(mTrailFx, true);
    PlayFx(mNoteFx, false);
    PlayFx(mHitTipFx, false);
    mCurState = State::PlayerThrowing;
    // Ends the endless bobbing that Restart begins, which would otherwise go on moving the ball's
    // height during the flight.
    engine::Tweens::Kill(&GetTransform());
    // The perfect flag is first set during a return, so a ball of index 3 or more hit off the rack
    // shows HitBallGreat.
    ShowHitEffect(PlayerHitEffect(Index, mIsPerfectHit), mEffectRoot);
    Common::PlaySoundEffect("Common:ballhit");
    return Launch(std::move(callback), targetPos,
                  PlayerHitBallVerticalVelocity - GetTransform().LocalPosition().y,
                  PlayerHitBallGravity);
}

void P006Ball::DogHitBall(ED_Void_Go callback, Vec3 targetPos, bool isLastHit) {
    mCurState = State::DogThrowing;
    ShowHitEffect(DogHitEffect(Index, isLastHit), mBackEffectRoot);
    Common::PlaySoundEffect("Common:ballhit");
    Common::PlaySoundEffect("Common:ballhit");
    // On the last hit the ball is not launched and the callback is dropped, so Restart does not
    // follow; the ball turns Idle and shrinks away.
    if (!isLastHit) {
        Launch(std::move(callback), targetPos, DogHitBallVerticalVelocity, DogHitBallGravity);
        return;
    }
    Common::PlaySoundEffect("Common:Win");
    PlayFx(mTrailFx, false);
    mCurState = State::Idle;
    DestroyBall();
}

// Runs when a return lands without being hit. A throw still pending from a press is cancelled, or
// it would fire while the ball is coming up. The ball stays Idle through the 0.3 second delay and
// the 0.5 second rise, so it can be hit again after about 0.8 seconds.
void P006Ball::Restart() {
    Common::PlaySoundEffect("Common:Hit001");
    CancelInvoke("OnThrowBall");
    mCurState = State::Idle;
    PlayFx(mTrailFx, false);
    PlayFx(mHitTipFx, false);
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(kRestartFrom);
    engine::Tweens::Kill(&t);
    const engine::Ref<P006Ball> self(this);
    engine::Tweens::LocalMove(t, kRestartAt, 0.5f)
        .SetEase(engine::Ease::OutBack)
        .SetDelay(0.3f)
        .OnComplete([self] {
            // The ball may be destroyed before the tween ends, so the Ref is checked first.
            if (!self) return;
            engine::Transform& tt = self->GetTransform();
            engine::Tweens::LocalMoveY(tt, tt.LocalPosition().y + 0.06f, 0.3f)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo);
            self->mCurState = State::WaitHitBall;
            self->PlayFx(self->mNoteFx, true);
        });
}

void P006Ball::Show(float delay) {
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, mUnSelectPos, 0.4f).SetEase(engine::Ease::OutBack).SetDelay(delay);
}

void P006Ball::Hide() {
    if (mIsHide) return;
    mIsHide = true;
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, mHidePos, 0.15f).SetEase(engine::Ease::Linear);
    // Leaves the 0.15 second slide time to finish; mIsHide keeps a second call from starting it
    // over.
    engine::Object::Destroy(&GetGameObject(), 0.3f);
    if (mShadow) engine::Object::Destroy(mShadow.Get());
}

void P006Ball::DestroyBall() {
    engine::Transform& t = GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::Scale(t, 0.0f, 0.3f).SetEase(engine::Ease::InBack);
    if (mShadow) engine::Object::Destroy(mShadow.Get());
    // The object outlives its 0.3 second shrink.
    engine::Object::Destroy(&GetGameObject(), 1.0f);
}
