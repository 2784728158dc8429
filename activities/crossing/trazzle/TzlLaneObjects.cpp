/*
 * Gives lane objects their touch effects, their varied looks and their removal. A touch on a block
 * sends its listed messages, then may use the block up, while other components remove an object
 * after a time or once it is behind the camera. Blocks and the distance check first offer the
 * object to its pool member and destroy it only if no controller takes it. When a kept clone is
 * taken again, Rearm walks its tree and repeats the first-frame work, so Start and Rearm methods
 * here must bear being run more than once.
 */
#include "activities/crossing/trazzle/TzlLaneObjects.h"

#include <algorithm>

#include "activities/crossing/trazzle/TzlGameController.h"
#include "activities/crossing/trazzle/TzlLane.h"
#include "engine/anim/Anim.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"

ENGINE_REGISTER(Trazzle::TzlPoolMember)
ENGINE_REGISTER(Trazzle::TzlBlock)
ENGINE_REGISTER(Trazzle::TzlRemoveAfter)
ENGINE_REGISTER(Trazzle::TzlRandomizeColor)
ENGINE_REGISTER(Trazzle::TzlRandomizeTransform)
ENGINE_REGISTER(Trazzle::TzlAnimateColors)
ENGINE_REGISTER(TzlRemoveAfterDistance)

namespace Trazzle {

using engine::Color;
using engine::Random;
using engine::Vec3;

void TzlBlock::Describe(engine::TypeBuilder<TzlBlock>& t) {
    t.Setting("touchTargetTag", &TzlBlock::touchTargetTag)
        .Setting("touchFunctions", &TzlBlock::touchFunctions)
        .Setting("removeAfterTouches", &TzlBlock::removeAfterTouches)
        .Setting("hitAnimation", &TzlBlock::hitAnimation)
        .Setting("soundHit", &TzlBlock::soundHit)
        .Setting("soundSourceTag", &TzlBlock::soundSourceTag)
        .Setting("deathEffect", &TzlBlock::deathEffect);
}

// A false result leaves the object untouched, and the caller must then destroy it itself.
bool TzlPoolMember::Park() {
    if (!owner) return false;
    owner->ParkClone(GetGameObject());
    return true;
}

bool TzlPoolMember::ParkLater() {
    if (!owner) return false;
    owner->ParkCloneLater(GetGameObject());
    return true;
}

void Rearm(engine::GameObject& root) {
    for (const auto& c : root.Components()) {
        engine::Component* p = c.get();
        // Rearming too early would do harm: a block that has not started still holds 0 in
        // mTouchesAtStart and would lose its template count, and a lane would restore an empty
        // speed range.
        if (!p->Started()) continue;  // its first frame is still to come
        if (auto* b = dynamic_cast<TzlBlock*>(p))
            b->Rearm();
        else if (auto* rc = dynamic_cast<TzlRandomizeColor*>(p))
            rc->Start();
        else if (auto* rt = dynamic_cast<TzlRandomizeTransform*>(p))
            rt->Start();
        else if (auto* lane = dynamic_cast<TzlLane*>(p))
            lane->Restart();
    }
    const engine::Transform& t = root.GetTransform();
    // Goes down through the children, so parts nested in the clone are drawn again too. A lane's
    // movers are not among them; the lane rearms those itself in Begin.
    for (int i = 0; i < t.ChildCount(); ++i) Rearm(t.GetChild(i)->GetGameObject());
}

// Keeps the template's count, because Touch counts removeAfterTouches down. Whether the block can
// be removed is settled here: a count of 0 means that touches never use it up.
void TzlBlock::Start() {
    mTouchesAtStart = removeAfterTouches;
    isRemovable = removeAfterTouches >= 1;
}

void TzlBlock::Rearm() {
    removeAfterTouches = mTouchesAtStart;
    isRemovable = removeAfterTouches >= 1;
    // Without this, a block that was used up before it was parked would ignore every touch in its
    // next use.
    mUsedUp = false;
}

void TzlBlock::OnTriggerEnter(engine::Collider& other) {
    if (other.GetGameObject().CompareTag(touchTargetTag)) Touch(other.GetGameObject());
}

void TzlBlock::Touch(engine::GameObject& toucher) {
    // A used-up block waits for the end of the frame to go; it takes no second touch.
    if (mUsedUp) return;
    // A called function may destroy this block, so the reference is checked before each entry and
    // again after the loop, before members are used.
    const engine::Ref<TzlBlock> self(this);
    for (const auto& f : touchFunctions) {
        if (!self) return;
        if (f.functionName.empty()) continue;
        // "TouchTarget" is a special word, not a tag to look up: the message goes to the toucher
        // and carries this block's transform in place of the set parameter. With another tag, the
        // first object found gets functionParameter, and an empty tag sends nothing.
        if (f.targetTag == "TouchTarget") {
            toucher.SendMessage(f.functionName, engine::ToValue(&GetTransform()));
        } else if (!f.targetTag.empty()) {
            if (engine::GameObject* target = engine::GameObject::FindWithTag(f.targetTag))
                target->SendMessage(f.functionName, f.functionParameter);
        }
    }
    if (!self) return;
    if (!hitAnimation.empty())
        if (auto* clips = GetGameObject().GetComponent<engine::Animation>()) {
            // Stopping first makes a second hit play the clip from its beginning even if the last
            // one is still running.
            clips->Stop();
            clips->Play(hitAnimation);
        }
    // With a count of 2, the first touch leaves 1 and the block stays; the second reaches 0,
    // spawns the effect and removes it.
    if (isRemovable) {
        --removeAfterTouches;
        if (removeAfterTouches <= 0) {
            // The effect is a separate object, so it stays visible after the block has gone.
            if (!deathEffect.Empty())
                if (engine::GameObject* fx = engine::Instantiate(deathEffect.path))
                    fx->GetTransform().SetPositionAndRotation(GetTransform().Position(),
                                                              engine::Quat(1, 0, 0, 0));
            mUsedUp = true;
            auto* member = GetGameObject().GetComponent<TzlPoolMember>();
            // Parking is put off to the controller's next frame because a touch arrives from
            // inside a physics notice. The block therefore lives on for a while, and mUsedUp keeps
            // it from counting again.
            if (!member || !member->ParkLater()) engine::Object::Destroy(&GetGameObject());
        }
    }
    // The clip plays on the tagged object's source, so removing the block does not cut it off.
    if (!soundSourceTag.empty()) PlayOnTagged(soundSourceTag, soundHit);
}

void TzlRemoveAfter::Describe(engine::TypeBuilder<TzlRemoveAfter>& t) {
    t.Setting("removeAfter", &TzlRemoveAfter::removeAfter);
}

// Counts down the setting itself, so removeAfter holds the time left, not the time first given.
void TzlRemoveAfter::Update() {
    removeAfter -= engine::Time::DeltaTime();
    if (removeAfter <= 0) engine::Object::Destroy(&GetGameObject());
}

void TzlRandomizeColor::Describe(engine::TypeBuilder<TzlRandomizeColor>& t) {
    t.Setting("colorList", &TzlRandomizeColor::colorList);
}

namespace {
// Walks the tree itself: a kept car is painted again with nothing taken from the heap.
void PaintTree(engine::GameObject& go, Color c) {
    for (const auto& comp : go.Components())
        if (auto* r = dynamic_cast<engine::Renderer*>(comp.get()))
            if (engine::Material* m = r->GetMaterial()) m->SetColor(c);
    const engine::Transform& t = go.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) PaintTree(t.GetChild(i)->GetGameObject(), c);
}
}  // namespace

void TzlRandomizeColor::Paint(engine::GameObject& go, const std::vector<Color>& colours) {
    if (colours.empty()) return;
    // The colour is drawn once, before the walk, so all parts of one object match.
    PaintTree(go, colours[size_t(Random::Range(0, int(colours.size())))]);
}

void TzlRandomizeColor::Start() {
    Paint(GetGameObject(), colorList);
}

void TzlRandomizeTransform::Describe(engine::TypeBuilder<TzlRandomizeTransform>& t) {
    using C = TzlRandomizeTransform;
    t.Setting("rotationRangeX", &C::rotationRangeX)
        .Setting("rotationRangeY", &C::rotationRangeY)
        .Setting("rotationRangeZ", &C::rotationRangeZ)
        .Setting("scaleRangeX", &C::scaleRangeX)
        .Setting("scaleRangeY", &C::scaleRangeY)
        .Setting("scaleRangeZ", &C::scaleRangeZ)
        .Setting("uniformScale", &C::uniformScale)
        .Setting("colorList", &C::colorList);
}

namespace {
float In(engine::Vec2 range) {
    return Random::Range(range.x, range.y);
}
}  // namespace

// Rotation and scale are set outright, not added to the current ones, so a rerun through Rearm
// gives a fresh pose with nothing carried over from the last use.
void TzlRandomizeTransform::Start() {
    GetTransform().SetLocalEulerAngles(
        Vec3(In(rotationRangeX), In(rotationRangeY), In(rotationRangeZ)));
    if (uniformScale) scaleRangeY = scaleRangeZ = scaleRangeX;
    GetTransform().SetLocalScale(Vec3(In(scaleRangeX), In(scaleRangeY), In(scaleRangeZ)));
    if (!colorList.empty()) TzlRandomizeColor::Paint(GetGameObject(), colorList);
}

void TzlAnimateColors::Describe(engine::TypeBuilder<TzlAnimateColors>& t) {
    using C = TzlAnimateColors;
    // The time count is a setting as well, so an object can begin partway through its first
    // colour.
    t.Setting("colorList", &C::colorList)
        .Setting("colorIndex", &C::colorIndex)
        .Setting("changeTime", &C::changeTime)
        .Setting("changeTimeCount", &C::changeTimeCount)
        .Setting("changeSpeed", &C::changeSpeed)
        .Setting("isPaused", &C::isPaused)
        .Setting("isLooping", &C::isLooping)
        .Method("SetColor", &C::SetColor);
}

void TzlAnimateColors::Start() {
    SetColor();
}

// Sets the colour at once, without a blend. An index outside the list changes nothing, which also
// covers an empty list.
void TzlAnimateColors::SetColor() {
    if (colorIndex < 0 || colorIndex >= int(colorList.size())) return;
    const Color c = colorList[size_t(colorIndex)];
    if (auto* text = GetGameObject().GetComponent<engine::TextMesh>()) text->Color = c;
    if (auto* sprite = GetGameObject().GetComponent<engine::SpriteRenderer>()) sprite->Color = c;
}

void TzlAnimateColors::Update() {
    if (colorList.empty()) return;
    // While paused, the listed colour is applied directly and the time count stands still.
    if (isPaused) {
        SetColor();
        return;
    }
    const float dt = engine::Time::DeltaTime();
    // The index moves on in the frame after the count reaches changeTime: with a time of 1 and
    // frames of 0.25, four frames fill the count and the fifth changes the colour. At the end of
    // the list it returns to 0 or, without looping, stays on the last entry. A changeTime of 0 or
    // less keeps the index where it is.
    if (changeTime > 0) {
        if (changeTimeCount < changeTime) {
            changeTimeCount += dt;
        } else {
            changeTimeCount = 0;
            if (colorIndex < int(colorList.size()) - 1)
                ++colorIndex;
            else if (isLooping)
                colorIndex = 0;
        }
    }
    // The index can be set from outside, so it is brought into range before it is used on the
    // list.
    colorIndex = std::clamp(colorIndex, 0, int(colorList.size()) - 1);
    const Color goal = colorList[size_t(colorIndex)];
    // The share of the remaining difference covered in this frame. At speed 1 and a frame of 0.02
    // it is 2%, so the colour slows as it nears the goal; the cap of 1 stops a long frame from
    // going past it.
    const float f = std::min(changeSpeed * dt, 1.0f);
    auto toward = [&](Color c) { return Color::Lerp(c, goal, f); };
    if (auto* text = GetGameObject().GetComponent<engine::TextMesh>())
        text->Color = toward(text->Color);
    if (auto* sprite = GetGameObject().GetComponent<engine::SpriteRenderer>())
        sprite->Color = toward(sprite->Color);
    if (auto* r = GetGameObject().GetComponent<engine::MeshRenderer>())
        if (auto m = r->SharedMaterial()) m->SetColor(toward(m->Color()));
}

}  // namespace Trazzle

void TzlRemoveAfterDistance::Describe(engine::TypeBuilder<TzlRemoveAfterDistance>& t) {
    t.Setting("distance", &TzlRemoveAfterDistance::distance);
}

// The camera is looked up once. If none is tagged "MainCamera" at that moment, Update returns
// early and the object is not removed by distance.
void TzlRemoveAfterDistance::Start() {
    thisTransform = &GetTransform();
    cameraObject = engine::GameObject::FindWithTag("MainCamera");
}

void TzlRemoveAfterDistance::Update() {
    if (!cameraObject) return;
    // Only x counts: with the camera at 50 and a distance of 20, the object goes once its x is
    // below 30.
    if (GetTransform().Position().x < cameraObject->GetTransform().Position().x - distance) {
        // A kept clone goes back to the controller to be used again.
        auto* member = GetGameObject().GetComponent<Trazzle::TzlPoolMember>();
        if (!member || !member->Park()) engine::Object::Destroy(&GetGameObject());
    }
}
