/*
 * Moves a player object over a grid one cell per hop, on orders from the keys and from methods
 * called by name. Move picks a target cell and raises isMoving; Update then slides toward it,
 * scores a new row on arrival and starts a hop queued meanwhile. AttachToThis suspends hopping
 * until Detach runs, from Move, Die or a caller. Init has to find the animal before clips can
 * play; without it the movement still works unanimated. targetPosition and speedMultiplier are
 * static, so all player instances share them.
 */
#include "activities/crossing/trazzle/TzlPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "activities/crossing/trazzle/TzlGameController.h"
#include "engine/anim/Anim.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneModule.h"
#include "game_model/AniTags.h"
#include "game_model/Animal.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(Trazzle::TzlPlayer)

namespace Trazzle {

using engine::Time;
using engine::Vec3;

// Scene data and calls by name depend on these strings; a touch function, for one, calls
// CancelMove by default.
void TzlPlayer::Describe(engine::TypeBuilder<TzlPlayer>& t) {
    t.Setting("speed", &TzlPlayer::speed)
        .Setting("moveScore", &TzlPlayer::moveScore)
        .Setting("moveLimits", &TzlPlayer::moveLimits)
        .Setting("moveHeight", &TzlPlayer::moveHeight)
        .Setting("animatorObject", &TzlPlayer::animatorObject)
        .Setting("deathEffect", &TzlPlayer::deathEffect)
        .Setting("isInvulnerable", &TzlPlayer::isInvulnerable)
        .Setting("soundMove", &TzlPlayer::soundMove)
        .Setting("soundCoin", &TzlPlayer::soundCoin)
        .Setting("soundSourceTag", &TzlPlayer::soundSourceTag)
        .Method("Init", &TzlPlayer::Init)
        .Method("Move", &TzlPlayer::Move)
        .Method("CancelMove", &TzlPlayer::CancelMove)
        .Method("ChangeHeight", &TzlPlayer::ChangeHeight)
        .Method("AddCoin", &TzlPlayer::AddCoin)
        .Method("Die", &TzlPlayer::Die)
        .Method("Spawn", &TzlPlayer::Spawn)
        .Method("SetPlayerSpeed", &TzlPlayer::SetPlayerSpeed)
        .Method("AttachToThis", &TzlPlayer::AttachToThis)
        .Method("AttachAnimation", &TzlPlayer::AttachAnimation)
        .Method("Detach", &TzlPlayer::Detach)
        .Method("Victory", &TzlPlayer::Victory);
}

void TzlPlayer::Start() {
    // speedMultiplier and targetPosition are static and outlive the scene, so a new player has to
    // reset them or it would inherit the last run's speed and target.
    speedMultiplier = 1;
    targetPosition = GetTransform().Position();
    gameController = engine::GameObject::FindWithTag("GameController");
}

engine::Animation* TzlPlayer::Clips() const {
    return mAniAI ? mAniAI->ClipPlayer() : nullptr;
}

void TzlPlayer::Init() {
    mAniAI = GetGameObject().GetComponentInChildren<game_model::Animal>(true);
    if (!mAniAI) return;
    engine::Animation* clips = Clips();
    const auto* tags = mAniAI->GetGameObject().GetComponentInChildren<game_model::AniTags>(true);
    // Keeps a clip name only if the clip player has a state for it, so later code can test for an
    // empty name.
    auto clip = [clips](const std::string& name) {
        return clips && !name.empty() && clips->GetState(name) ? name : std::string();
    };
    animationMove = tags ? clip(tags->AniRun) : "";
    animationCoin = tags ? clip(tags->AniCry) : "";
    animationVictory = tags ? clip(tags->AniPlay) : "";
}

void TzlPlayer::PlayIdle() {
    if (!mAniAI || !Clips() || !mAniAI->mAniTags) return;
    mAniAI->PlayAnimation(mAniAI->mAniTags->AniIdel1, engine::WrapMode::Loop, 0.3f, 0.3f);
}

void TzlPlayer::PlayRandom(const std::vector<engine::AssetPath>& sounds) const {
    if (soundSourceTag.empty() || sounds.empty()) return;
    PlayOnTagged(soundSourceTag, sounds[size_t(engine::Random::Range(0, int(sounds.size())))]);
}

void TzlPlayer::Update() {
    if (isVictorious) return;
    engine::Transform& self = GetTransform();
    if (moveLimits) moveLimits->GetTransform().SetPosition(Vec3(self.Position().x, 0, 0));
    const float dt = Time::DeltaTime();
    // The delay runs on game speed: a delay of 1 with a multiplier of 2 is over after half a
    // second.
    if (moveDelay > 0) moveDelay -= dt * speedMultiplier;
    if (Time::TimeScale() > 0) {
        const float v = engine::Input::GetAxisRaw("Vertical");
        const float h = engine::Input::GetAxisRaw("Horizontal");
        // A direction counts only while the other axis is zero, so a diagonal press starts no hop.
        if (v == 0) {
            if (h > 0) Move("right");
            if (h < 0) Move("left");
        }
        if (h == 0) {
            if (v > 0) Move("forward");
            if (v < 0) Move("backward");
        }
    }
    if (isMoving && !attachedToObject) {
        const Vec3 p = self.Position();
        const Vec3 d = targetPosition - p;
        const float dist = glm::length(d);
        if (dist > kArrive) {
            // A step that would pass the target lands on it instead. At speed 2.8 and a frame of
            // 0.02 s the step is 0.056, and the hop counts as done once 0.1 or less is left.
            const float step = dt * speed * speedMultiplier;
            self.SetPosition(step >= dist ? targetPosition : p + d * (step / dist));
            return;
        }
        PlayIdle();
        // moveProgress is the number of rows scored. Arriving at x 1 with progress 0 scores and
        // raises it to 1; going back and returning to x 1 compares 1 > 1 and scores nothing.
        if (self.Position().x > float(moveProgress)) {
            if (gameController) gameController->SendMessage("ChangeScore", moveScore);
            ++moveProgress;
        }
        isMoving = false;
    }
    // A queued word equal to the current direction is not started here, so holding a key through a
    // hop adds no extra one; the key itself calls Move again on the next frame.
    if (!isMoving && nextMove != "stop" && nextMove != currentMove) {
        // Cleared first: a hop still held back by the delay queues itself again, rather than
        // being dropped.
        const std::string word = nextMove;
        nextMove = "stop";
        Move(word);
    }
}

bool TzlPlayer::HopTarget(const std::string& word, Vec3 p, float height, Vec3& target,
                          Vec3& facing) {
    std::string w = word;
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
    if (w == "forward") {
        facing = Vec3(0, 0, 0);
        target = p + Vec3(1, 0, 0);
    } else if (w == "backward") {
        facing = Vec3(0, 180, 0);
        target = p + Vec3(-1, 0, 0);
    } else if (w == "right") {
        facing = Vec3(0, 90, 0);
        target = p + Vec3(0, 0, -1);
    } else if (w == "left") {
        facing = Vec3(0, -90, 0);
        target = p + Vec3(0, 0, 1);
    } else {
        return false;
    }
    // Rounding removes the drift a hop may end with: from x 2.95, forward gives 3.95, which
    // becomes 4. It also brings a player leaving a moving object back onto the grid.
    target.x = std::nearbyint(target.x);  // the default rounding mode sends halves to even
    target.z = std::nearbyint(target.z);
    target.y = height;
    return true;
}

void TzlPlayer::Move(std::string moveDirection) {
    if (isVictorious) return;
    if (isMoving || moveDelay > 0) {
        nextMove = moveDirection;
        return;
    }
    Vec3 target, facing;
    // A word that names no direction would leave the player hopping toward nowhere.
    if (!HopTarget(moveDirection, GetTransform().Position(), moveHeight, target, facing)) {
        engine::Log::Warning("TzlPlayer: no direction '" + moveDirection + "'");
        return;
    }
    currentMove = moveDirection;
    // Detach keeps the world position, so the hop starts where the ride had carried the player.
    if (attachedToObject) Detach();
    isMoving = true;
    GetTransform().SetEulerAngles(facing);
    previousPosition = GetTransform().Position();
    targetPosition = target;
    if (animatorObject) {
        if (mAniAI && mAniAI->mAniTags)
            mAniAI->PlayAnimation(mAniAI->mAniTags->AniJump, engine::WrapMode::Once, 0.3f, 0.3f);
    } else if (engine::Animation* clips = Clips(); clips && !animationMove.empty()) {
        clips->Stop();
        clips->Play(animationMove);
        if (auto* s = clips->GetState(animationMove)) s->SetSpeed(speed * speedMultiplier);
    }
    PlayRandom(soundMove);
}

void TzlPlayer::CancelMove(float moveDelayTime) {
    if (engine::Animation* clips = Clips(); clips && !animationMove.empty()) {
        if (auto* s = clips->GetState(animationMove)) s->SetSpeed(-(speed * speedMultiplier));
        PlayIdle();
    }
    // isMoving is left as it was, so a hop under way turns round and Update walks it back to the
    // cell it left. New orders queue until it is back and the delay has run out.
    targetPosition = previousPosition;
    moveDelay = moveDelayTime;
}

void TzlPlayer::ChangeHeight(engine::Transform* targetHeight) {
    if (targetHeight == nullptr) return;
    moveHeight = targetHeight->Position().y;
    targetPosition.y = moveHeight;
}

void TzlPlayer::AddCoin(int addValue) {
    if (gameController) gameController->SendMessage("ChangeScore", addValue);
    engine::Animation* clips = Clips();
    // The score above is sent in any case; the gem and the coin clip need the animal and both its
    // coin and move clips.
    if (mAniAI && clips && !animationCoin.empty() && !animationMove.empty()) {
        game_model::GameManager::Instance().AddGem(&mAniAI->GetGameObject(), 1);
        if (auto* s = clips->GetState(animationCoin)) {
            s->SetLayer(1);
            clips->Play(animationCoin);
            s->SetWeight(0.5f);
        }
    }
    PlayRandom(soundCoin);
}

void TzlPlayer::Die(int deathType) {
    if (isInvulnerable) return;
    // Spawn does not detach, so a player left attached here would come back still riding the
    // object.
    if (attachedToObject) Detach();
    if (gameController) gameController->SendMessage("ChangeLives", -1);
    if (!deathEffect.empty()) {
        // An unknown death type shows the first effect rather than reading past the list.
        const size_t i =
            deathType >= 0 && size_t(deathType) < deathEffect.size() ? size_t(deathType) : 0;
        if (engine::GameObject* fx = engine::Instantiate(deathEffect[i].path))
            fx->GetTransform().SetPositionAndRotation(GetTransform().Position(),
                                                      GetTransform().Rotation());
    }
    GetGameObject().SetActive(false);
}

// Reverses only the hiding done by Die: position, target and a hop under way stay as they were.
void TzlPlayer::Spawn() {
    GetGameObject().SetActive(true);
    PlayIdle();
}

void TzlPlayer::SetPlayerSpeed(float setValue) {
    // Update reads this for hops and delays, so they scale together with the clips below: speed
    // 2.8 with a value of 2 gives 5.6.
    speedMultiplier = setValue;
    if (engine::Animation* clips = Clips()) {
        if (auto* s = animationMove.empty() ? nullptr : clips->GetState(animationMove))
            s->SetSpeed(speed * setValue);
        if (auto* s = animationCoin.empty() ? nullptr : clips->GetState(animationCoin))
            s->SetSpeed(speed * setValue);
    }
}

void TzlPlayer::AttachToThis(engine::Transform* attachedObject) {
    if (attachedObject == nullptr) return;
    attachedToObject = attachedObject;
    GetTransform().SetParent(attachedObject, true);
    // Puts the player on the object's own origin. With isMoving cleared next, an interrupted hop
    // never arrives and so scores no row.
    GetTransform().SetLocalPosition(Vec3(0));
    isMoving = false;
}

void TzlPlayer::Detach() {
    attachedToObject = nullptr;
    GetTransform().SetParent(nullptr, true);
}

void TzlPlayer::AttachAnimation(engine::Transform* attachTarget) {
    if (attachTarget) StartCoroutine(AttachRoutine(attachTarget));
}

// Closes a share of the remaining gap on each pass, ten times the frame time and at most all of
// it, so 0.02 s covers a fifth. The Ref turns false if the target is destroyed, which ends the
// loop.
engine::Coroutine TzlPlayer::AttachRoutine(engine::Ref<engine::Transform> target) {
    engine::Transform& self = GetTransform();
    while (target && glm::length(self.Position() - target->Position()) > kArrive) {
        const Vec3 a = self.Position(), b = target->Position();
        const float t = std::clamp(Time::DeltaTime() * 10, 0.0f, 1.0f);
        // Spherical interpolation of the two positions: direction and length apart.
        const float la = glm::length(a), lb = glm::length(b);
        Vec3 next = a + (b - a) * t;
        if (la > 1e-5f && lb > 1e-5f) {
            const Vec3 da = a / la, db = b / lb;
            const float angle = std::acos(std::clamp(glm::dot(da, db), -1.0f, 1.0f));
            // Near zero or half a turn the sine in the divisor approaches zero, so these cases,
            // like positions close to the origin, keep the straight-line step above.
            if (angle > 1e-4f && angle < 3.1f) {
                const Vec3 dir =
                    (da * std::sin((1 - t) * angle) + db * std::sin(t * angle)) / std::sin(angle);
                next = dir * (la + (lb - la) * t);
            }
        }
        self.SetPosition(next);
        co_await engine::WaitForFixedUpdate();
    }
    if (target) self.SetPosition(target->Position());
}

void TzlPlayer::Victory() {
    // Update and Move return at once while this is set, so a hop under way stops in place; nothing
    // in this class lowers it again.
    isVictorious = true;
    if (engine::Animation* clips = Clips(); clips && !animationVictory.empty())
        clips->Play(animationVictory);
}

}  // namespace Trazzle
