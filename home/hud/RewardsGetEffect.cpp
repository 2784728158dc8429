/*
 * Shows a reward icon that flies from a scene object to a point on the screen and then reports its
 * count. Show clones the prefab, fills in the count and destination and places the icon; Start
 * runs afterwards, reads those fields and starts the animation. When the flight ends, Arrive plays
 * the burst, raises OnFinished and destroys the icon after its fades. Show calls back by itself
 * when there is nothing to fly, so a caller can leave the payout to the callback.
 */
#include "home/hud/RewardsGetEffect.h"

#include "engine/fx/Fx.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/ui/UiServices.h"
#include "framework/util/ToolUtils.h"

ENGINE_REGISTER(RewardsGetEffect)

using engine::GameObject;
using engine::Vec3;

namespace {

constexpr float kStartRaise = 0.5f;
constexpr float kNumRise = 65;

// Fades from the widget's current alpha to 0. The Ref lets the tween run on harmlessly if the
// widget is destroyed first, and a null widget is ignored.
void FadeWidget(engine::UIWidget* w, float seconds) {
    if (w == nullptr) return;
    const engine::Ref<engine::UIWidget> ref(w);
    engine::Tweens::To<float>([ref] { return ref ? ref->Alpha() : 0.0f; },
                              [ref](float a) {
                                  if (ref) ref->SetAlpha(a);
                              },
                              0.0f, seconds)
        .SetEase(engine::Ease::Linear)
        .SetTarget(w);
}

}  // namespace

const char* RewardsGetEffect::TemplateOf(RewardsType type) {
    return type == RewardsType::Gem ? "UI/Game/Prefabs/GetGem" : "UI/Game/Prefabs/GetExp";
}

RewardsGetEffect* RewardsGetEffect::Show(int count, GameObject* startTarget, Vec3 despos,
                                         Callback callback, RewardsType type) {
    if (count == 0) {
        if (callback) callback(0);
        return nullptr;
    }
    GameObject* root = GameObject::Find("UI Root");
    GameObject* go = root ? ToolUtils::InstantiatePrefab(TemplateOf(type), root, true) : nullptr;
    if (go == nullptr) {
        // Nothing can fly here; the reward itself must not be lost.
        engine::Log::Warning("RewardsGetEffect: no icon to fly, paying at once");
        if (callback) callback(count);
        return nullptr;
    }
    auto* fx = go->AddComponent<RewardsGetEffect>();
    // The callback is moved only here, after the early exits that call it directly. From now on it
    // runs from Arrive.
    if (callback) fx->OnFinished.Add(std::move(callback), fx);
    fx->RewardsCount = count;
    fx->DestPos = despos;

    // Over the start object as the player sees it, whatever the camera's angle.
    engine::Transform& t = go->GetTransform();
    engine::Camera* main = engine::Camera::Main();
    engine::Camera* ui = ToolUtils::QueryCamera(go);
    // Without a start object or either camera, the icon flies from the place the prefab gave it.
    if (startTarget != nullptr && main != nullptr && ui != nullptr) {
        Vec3 screen = main->WorldToScreenPoint(startTarget->GetTransform().Position() +
                                               Vec3(0, kStartRaise, 0));
        // The point's z is its depth from the main camera, which means nothing to the UI camera,
        // so it is dropped before converting back.
        screen.z = 0;
        t.SetPosition(ui->ScreenToWorldPoint(screen));
    }
    // Starts at nothing, so the icon is not seen at full size before Start's pop enlarges it.
    t.SetLocalScale(Vec3(0));
    return fx;
}

void RewardsGetEffect::Start() {
    UiServices::PlaySoundEffect("Common:Fire");
    GameObject* self = &GetGameObject();
    if (auto* g = ToolUtils::FindGameObjectByNameInAllChildren(self, "EffectIcon"))
        mIcon = g->GetComponent<engine::UISprite>();
    if (auto* g = ToolUtils::FindGameObjectByNameInAllChildren(self, "Trail"))
        mTrail = g->GetComponent<engine::UITweener>();
    if (auto* g = ToolUtils::FindGameObjectByNameInAllChildren(self, "Num"))
        mNum = g->GetComponent<engine::UILabel>();
    if (auto* g = ToolUtils::FindGameObjectByNameInAllChildren(self, "PS_Effect"))
        mPsEffect = g->GetComponent<engine::ParticleSystem>();
    if (mNum) mNum->SetText("+" + std::to_string(RewardsCount));

    engine::Transform& t = GetTransform();
    engine::Tweens::Scale(t, Vec3(1), kPopSeconds).SetEase(engine::Ease::OutBack);
    const engine::Ref<RewardsGetEffect> ref(this);
    // The pop begins at once and lasts 0.4 s, while the flight waits 0.3 s and takes 0.6 s. The
    // icon thus sets off just before it is fully grown and arrives after about 0.9 s.
    engine::Sequence seq = engine::Tweens::Sequence();
    seq.Append(engine::Tweens::Move(t, DestPos, kFlySeconds).SetEase(engine::Ease::Linear));
    // A turn of -360 ends where it began, so it needs this mode and a relative value to be played
    // as a full turn.
    seq.Join(engine::Tweens::LocalRotate(t, Vec3(0, 0, -360), kFlySeconds,
                                         engine::RotateMode::FastBeyond360)
                 .SetRelative()
                 .SetEase(engine::Ease::Linear));
    seq.SetDelay(kFlyDelay).SetTarget(&t).OnComplete([ref] {
        if (ref) ref->Arrive();
    });
}

void RewardsGetEffect::Arrive() {
    if (mTrail) engine::Object::Destroy(mTrail.Get());
    if (mPsEffect) mPsEffect->Play(true);
    if (mNum) {
        engine::Transform& nt = mNum->GetTransform();
        engine::Tweens::LocalMove(nt, nt.LocalPosition() + Vec3(0, kNumRise, 0), 0.4f)
            .SetEase(engine::Ease::Linear);
        FadeWidget(mNum.Get(), 0.6f);
    }
    FadeWidget(mIcon.Get(), 0.5f);
    OnFinished.Raise(RewardsCount);
    // The delay of 1 s outlasts the longest fade of 0.6 s, so nothing is cut off.
    engine::Object::Destroy(&GetGameObject(), 1.0f);
}

void RewardsGetEffect::Describe(engine::TypeBuilder<RewardsGetEffect>& t) {
    t.Setting("RewardsCount", &RewardsGetEffect::RewardsCount)
        .Setting("DestPos", &RewardsGetEffect::DestPos);
}
