/*
 * Passes particle hits on to listeners and runs an effect through delay, emission and finish.
 * ParticleController::Update moves the state forward by adding up frame time, while the Emit
 * overloads and Stop set the state directly and may be called at any point. The emitter is
 * optional throughout: without one the timing and the self-removal still run.
 */
#include "framework/components/ParticleComponents.h"

#include "engine/fx/ParticleSystem.h"
#include "framework/util/ToolUtils.h"

using namespace engine;

void ParticleCollision::OnParticleCollision(GameObject& other) {
    // The engine reports one notice per pair and step; whichever side emits is the system.
    collisionEvents.clear();
    // This object's own system wins when both sides have one. The list was just cleared, so it
    // holds at most this one hit.
    if (GetComponent<ParticleSystem>())
        collisionEvents.push_back({Ref<GameObject>(&GetGameObject()), Ref<GameObject>(&other)});
    else if (other.GetComponent<ParticleSystem>())
        collisionEvents.push_back({Ref<GameObject>(&other), Ref<GameObject>(&GetGameObject())});
    if (!collisionEvents.empty() && !OnCollision.Empty())
        OnCollision.Raise(collisionEvents.front());
}

ParticleController* ParticleController::Generate(GameObject* parent, Vec3 offset,
                                                 const std::string& particleName) {
    GameObject* fx = ToolUtils::InstantiatePrefab("Particles/" + particleName + "/" + particleName,
                                                  parent, parent != nullptr);
    // A prefab that can't be created gives null, which callers must expect.
    if (!fx) return nullptr;
    Transform& t = fx->GetTransform();
    t.SetLocalScale(Vec3(1));
    t.SetLocalRotation(Quat(1, 0, 0, 0));
    t.SetLocalPosition(offset);
    auto* c = fx->GetComponent<ParticleController>();
    // A controller already on the prefab keeps its own settings; an added one has the defaults, no
    // delay and endless emission.
    return c ? c : fx->AddComponent<ParticleController>();
}

void ParticleController::Awake() {
    mCurrentDelayTime = 0;
    mCurrentEmitTime = 0;
    mEmiter = GetComponent<ParticleSystem>();
    // Keeps the effect silent until Update has counted the delay down.
    if (mEmiter) mEmiter->Stop();
    mState = ParticleState::ParticleStateStart;
}

void ParticleController::Update() {
    if (mState == ParticleState::ParticleStateStart) {
        // With a delay of 0.25 and frames of 0.1 s, three frames wait and the fourth starts the
        // emitter.
        if (mCurrentDelayTime < StartDelayTime) {
            mCurrentDelayTime += Time::DeltaTime();
            if (mEmiter) mEmiter->Stop();
        } else {
            if (mEmiter) mEmiter->Play();
            mState = ParticleState::ParticleStateEmitting;
        }
    } else if (mState == ParticleState::ParticleStateEmitting) {
        // Time is not counted here, so an EmitTime set later runs in full from that moment.
        if (EmitTime < 0.01f) return;
        if (mCurrentEmitTime < EmitTime) mCurrentEmitTime += Time::DeltaTime();
        if (mCurrentEmitTime >= EmitTime) Stop();
    }
}

void ParticleController::Emit(float duration) {
    mCurrentEmitTime = 0;
    EmitTime = duration;
    // Skips any delay and plays at once, whereas the overload with a delay only rewinds the state
    // and leaves the start to Update.
    if (mEmiter) mEmiter->Play();
    mState = ParticleState::ParticleStateEmitting;
}

void ParticleController::Emit(float delay, float duration) {
    StartDelayTime = delay;
    EmitTime = duration;
    mCurrentDelayTime = 0;
    mCurrentEmitTime = 0;
    mState = ParticleState::ParticleStateStart;
}

void ParticleController::Stop() {
    mState = ParticleState::ParticleStateFinish;
    if (mEmiter) mEmiter->Stop();
    // The object lingers for DestoryDelay seconds, leaving particles already in the air time to
    // fade.
    if (IsAutoDestroy) Object::Destroy(&GetGameObject(), DestoryDelay);
}

void ParticleController::Describe(TypeBuilder<ParticleController>& t) {
    t.Setting("StartDelayTime", &ParticleController::StartDelayTime)
        .Setting("EmitTime", &ParticleController::EmitTime)
        .Setting("DestoryDelay", &ParticleController::DestoryDelay)
        .Setting("IsAutoDestroy", &ParticleController::IsAutoDestroy)
        .Method("Stop", &ParticleController::Stop);
}

ENGINE_REGISTER(ParticleCollision)
ENGINE_REGISTER(ParticleController)
