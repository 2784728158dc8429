/*
 * Runs the frisbee page as a cycle: a choice puts a frisbee at the puppy's mouth, a confirm hides
 * the picker, adds the thrower and flies the camera to the throw spot, a drag aims, and the
 * release launches. Touching the ground removes the thrower, brings a new picker and sends the
 * camera back. The steps are chained by tween completions and by methods invoked by name.
 * TmpFrisbee lives on after landing until the next choice, while mTrow is cleared there.
 * mEmitCount counts throws and selects the gem slots to fill; mThowCount counts gems hit and
 * decides the win.
 */
#include "activities/frisbee/P005Scene.h"

#include <cmath>

#include "activities/frisbee/P005AniAI.h"
#include "activities/frisbee/P005GameBox.h"
#include "activities/frisbee/P005ThrowObj.h"
#include "engine/core/Random.h"
#include "engine/fx/Fx.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/components/SimpleDrawLine.h"
#include "framework/components/TriggerEvent.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "game_model/Entity.h"
#include "game_model/GameManager.h"
#include "game_model/tables/AniLevelTemplate.h"
#include "home/hud/AniInfoBox.h"

ENGINE_REGISTER(P005Scene)

using engine::GameObject;
using engine::Vec3;
using game_model::GameManager;

namespace {

constexpr float kOkBtnTween = 0.25f;
constexpr float kCameraFlight = 1.0f;
constexpr float kPuppyTurn = 0.5f;
constexpr float kFollowDelay = 0.38f;
constexpr float kFollowRate = 0.01f;
constexpr float kFollowAhead = 2.5f;
constexpr float kFollowTween = 0.35f;
constexpr float kWhiteFade = 0.8f;
constexpr int kWhiteResetHits = 20;
const Vec3 kStarBox{0.3f, 0.52f, 0.3f};

// rfind with start 0 tests position 0 alone, so a long name is not searched through.
bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

Vec3 RandomEuler() {
    return Vec3(float(engine::Random::Range(0, 180)), float(engine::Random::Range(0, 180)),
                float(engine::Random::Range(0, 180)));
}

// A flat disc about the frisbee's own middle: the hull its convex collider is made from.
void FillDiscHull(engine::MeshCollider& c) {
    constexpr int kRim = 12;
    constexpr float kRadius = 0.5f, kHalfThick = 0.06f;
    std::vector<Vec3> v;
    std::vector<uint32_t> tris;
    // Rim point i is stored as a pair: the top vertex at 2i and the bottom one at 2i + 1, 24
    // vertices in all.
    for (int i = 0; i < kRim; ++i) {
        const float a = 6.2831853f * float(i) / kRim;
        v.emplace_back(kRadius * std::cos(a), kHalfThick, kRadius * std::sin(a));
        v.emplace_back(kRadius * std::cos(a), -kHalfThick, kRadius * std::sin(a));
    }
    for (int i = 0; i < kRim; ++i) {
        // The modulo closes the ring: for i = 11, a is 22 and b wraps to 0. Just the side wall
        // gets triangles, two per step, because a convex collider closes the flat faces itself.
        const uint32_t a = uint32_t(2 * i), b = uint32_t(2 * ((i + 1) % kRim));
        tris.insert(tris.end(), {a, b, a + 1, b, b + 1, a + 1});
    }
    c.SetMesh(std::move(v), std::move(tris));
}

}  // namespace

// Invoke, InvokeRepeating and CancelInvoke find methods by these strings; renaming one means
// changing it in both places.
void P005Scene::Describe(engine::TypeBuilder<P005Scene>& t) {
    t.Setting("Art", &P005Scene::Art)
        .Setting("UIRoot", &P005Scene::UIRoot)
        .Method("WaitForThrowFrisbee", &P005Scene::WaitForThrowFrisbee)
        .Method("MoveCameraToDogTargetPos", &P005Scene::MoveCameraToDogTargetPos)
        .Method("WaitFrisbeeArrive", &P005Scene::WaitFrisbeeArrive)
        .Method("WaitEnable", &P005Scene::WaitEnable)
        .Method("MoveCameraToThrowPos", &P005Scene::MoveCameraToThrowPos)
        .Method("ShowScreenWhite", &P005Scene::ShowScreenWhite);
}

// ShowFrisbee names the frisbee after its tag, "1" to "4", and gems recognise it by that. Only the
// first character is tested, so scene objects that can touch a gem should not have names starting
// with those digits.
bool P005Scene::IsFrisbeeName(const std::string& name) {
    return !name.empty() && name[0] >= '1' && name[0] <= '4';
}

// Draws catchCount different numbers from 0 to arrayCount - 1 in random order. Asking for more
// than there are, or for a negative count, gives nullopt; asking for 0 gives an empty list.
std::optional<std::vector<int>> P005Scene::ArrayRandomNoRepeatElement(int arrayCount,
                                                                      int catchCount) {
    if (catchCount > arrayCount || catchCount < 0) return std::nullopt;
    std::vector<int> pool(size_t(std::max(arrayCount, 0)));
    for (int i = 0; i < arrayCount; ++i) pool[size_t(i)] = i;
    std::vector<int> out;
    out.reserve(size_t(catchCount));
    for (int n = 0; n < catchCount; ++n) {
        // The upper bound of Range has to be exclusive here, or the index could run past the pool.
        const int j = engine::Random::Range(0, int(pool.size()));
        out.push_back(pool[size_t(j)]);
        // The drawn number is swapped to the end and popped, so it cannot come again: from {0, 1,
        // 2, 3}, drawing index 1 yields 1 and leaves {0, 3, 2}.
        std::swap(pool[size_t(j)], pool.back());
        pool.pop_back();
    }
    return out;
}

GameObject* P005Scene::FindInArt(const char* name) const {
    GameObject* go = ToolUtils::FindGameObjectByNameInAllChildren(Art.Get(), name);
    if (go == nullptr) engine::Log::Error(std::string("P005Scene: the scene has no ") + name);
    return go;
}

void P005Scene::SuperAwake() {
    PMiniGame::SuperAwake();
    Initilize();
}

void P005Scene::SuperDestroy() {
    // The line registry outlives scenes: an aim line left by leaving mid-aim would stay
    // drawn over the next page.
    SimpleDrawLine::Clear();
    PMiniGame::SuperDestroy();
}

// InitAnimal has to run before InitPos, which hangs the frisbee anchor on the puppy's mouth.
void P005Scene::Initilize() {
    InitAnimal();
    InitDesk();
    InitPos();
    InitBtn();
    InitEffect();
    InitScreenDrag();
    InitScreenWhite();
}

void P005Scene::InitAnimal() {
    AnimalPos = FindInArt("AnimalPos");
    if (!AnimalPos) return;
    mAniAI = P005AniAI::Replace(GameManager::Instance().SelectedAniKey, AnimalPos.Get(), true);
    if (mAniAI) mAniAI->P005Scene_ = this;
}

// Needed for every new picker, since the handlers belong to the picker object and go away with it.
void P005Scene::WirePicker() {
    if (!mP005GameBox) return;
    mP005GameBox->OnItemSelected.Add([this](DragObject* d) { OnFrisbeeSelected(d); }, this);
    mP005GameBox->OnItemCompleted.Add([this](DragObject*) { GameReadyGo(); }, this);
}

void P005Scene::InitDesk() {
    mP005GameBox = P005GameBox::Generate();
    WirePicker();
}

void P005Scene::AddSlots(const char* what, int first, int last,
                         std::vector<engine::Ref<GameObject>>& into) {
    for (int i = first; i <= last; ++i) {
        // The number is appended without padding: slot 7 is "P07" and slot 12 is "P012".
        const std::string name = "P0" + std::to_string(i);
        GameObject* slot = ToolUtils::FindGameObjectByNameInAllChildren(StarRoot.Get(), name);
        if (slot == nullptr) {
            engine::Log::Error(std::string("P005Scene: no ") + what + " slot " + name);
            // An empty entry keeps the positions in step with the slot numbers; the indices in
            // mStarID would otherwise point at the wrong slots.
            into.emplace_back();
            continue;
        }
        // Whole steps from -20 to 19 divided by 50 shift the slot by -0.4 to 0.38 in x and y. This
        // happens once, at page start, so refilled gems return to the same places.
        const int a = engine::Random::Range(-20, 20);
        const int b = engine::Random::Range(-20, 20);
        engine::Transform& t = slot->GetTransform();
        t.SetLocalPosition(t.LocalPosition() + Vec3(float(a) / 50, float(b) / 50, 0));
        into.emplace_back(slot);
    }
}

void P005Scene::InitPos() {
    CamThrowPos = FindInArt("CamThrowPos");
    GroundPos = FindInArt("GroundPos");
    CamStartPos = FindInArt("CamStartPos");
    StarRoot = FindInArt("StarPos");
    if (StarRoot) {
        AddSlots("target", 1, kSlots, StarPos);
        AddSlots("stable target", kSlots + 1, kSlots + kStableSlots, StableStarPos);
    }
    // A shuffled list of the slot indices, from which InitStars takes groups of four.
    if (auto ids = ArrayRandomNoRepeatElement(kSlots, kSlots)) mStarID = *ids;
    FrisbeePos = FindInArt("FrisbeePos");
    if (FrisbeePos && mAniAI) {
        GameObject* mouth = ToolUtils::FindGameObjectByNameInAllChildren(&mAniAI->GetGameObject(),
                                                                         "cu_puppy_tongue1");
        // Without the tongue bone the frisbee hangs on the puppy itself.
        if (mouth == nullptr) mouth = &mAniAI->GetGameObject();
        FrisbeePos->GetTransform().SetParent(&mouth->GetTransform(), true);
        // Set after the change of parent, because kMouthPos is measured in the space of the new
        // parent.
        FrisbeePos->GetTransform().SetLocalPosition(kMouthPos);
    }
}

// The button is a second way to confirm beside the second tap in the picker. Both lead to
// GameReadyGo, which lets one of them through.
void P005Scene::InitBtn() {
    OKBtn = ToolUtils::FindGameObjectByNameInAllChildren(UIRoot.Get(), "GameIcon");
    if (!OKBtn) {
        engine::Log::Error("P005Scene: the page has no GameIcon");
        return;
    }
    auto* drag = OKBtn->GetComponent<DragObject>();
    if (drag == nullptr) drag = OKBtn->AddComponent<DragObject>();
    drag->OnTouchBegin.Add(
        [this](DragObject*) {
            GameReadyGo();
            return false;
        },
        this);
}

void P005Scene::InitEffect() {
    if (GameObject* brake = FindInArt("StarBrake"))
        mStarBrake = brake->GetComponent<engine::ParticleSystem>();
}

// The same three handlers serve every aiming surface; they work from the current touch and a ray,
// not from the object passed in.
void P005Scene::WireSurface(DragObject* drag) {
    if (drag == nullptr) return;
    drag->OnMoving.Add([this](DragObject* d, engine::Vec2 v) { return OnTouchAreaMoving(d, v); },
                       this);
    drag->OnTouchBegin.Add([this](DragObject* d) { return OnTouchAreaBegin(d); }, this);
    drag->OnTouchEnd.Add([this](DragObject* d) { return OnTouchAreaEnd(d); }, this);
}

// The three wide surfaces start inactive and wait for SetAimSurfaces; EmitArea is wired here but
// keeps the state it has in the scene. The two arrays run in step, so names[i] fills full[i].
void P005Scene::InitScreenDrag() {
    engine::Ref<DragObject>* full[] = {&mDragFullScreen01, &mDragFullScreen02, &mDragFullScreen03};
    const char* names[] = {"FullScreenDrag01", "FullScreenDrag02", "FullScreenDrag03"};
    for (int i = 0; i < 3; ++i) {
        GameObject* go = FindInArt(names[i]);
        if (go == nullptr) continue;
        *full[i] = go->GetComponent<DragObject>();
        go->SetActive(false);
        WireSurface(full[i]->Get());
    }
    if (GameObject* emit = FindInArt("EmitArea")) {
        mDragEmitArea = emit->GetComponent<DragObject>();
        WireSurface(mDragEmitArea.Get());
    }
}

void P005Scene::InitScreenWhite() {
    GameObject* root = GameObject::Find("UI Root");
    mScrenWhite = ToolUtils::FindComponent<engine::UISprite>(root, "ScreenWhite");
    if (mScrenWhite) mScrenWhite->GetGameObject().SetActive(false);
}

// Switched on when the camera reaches the throw spot and off when a throw is accepted. An inactive
// surface takes no touch and stops no aiming ray.
void P005Scene::SetAimSurfaces(bool on) {
    for (DragObject* d : {mDragFullScreen01.Get(), mDragFullScreen02.Get(), mDragFullScreen03.Get(),
                          mDragEmitArea.Get()})
        if (d) d->GetGameObject().SetActive(on);
}

// ---------------------------------------------------------------- choosing and confirming

void P005Scene::OnFrisbeeSelected(DragObject* sender) {
    OnEventTouchBegin.Raise();
    ShowFrisbee(sender);
    Common::PlaySoundEffect("Common:button");
}

void P005Scene::ShowFrisbee(DragObject* sender) {
    // Later choices in the same round leave the button as it is; landing clears the flag for the
    // next round.
    if (!bShowOkBtn) {
        ShowOkBtn();
        bShowOkBtn = true;
    }
    // This may be an earlier choice of this round or the frisbee still lying where the last throw
    // ended.
    if (TmpFrisbee) engine::Object::Destroy(TmpFrisbee.Get());
    if (!FrisbeePos || sender == nullptr) return;
    const std::string tag = std::to_string(sender->Tag);
    TmpFrisbee = ToolUtils::InstantiatePrefab(kFrisbeePrefix + tag, FrisbeePos.Get(), false);
    if (!TmpFrisbee) return;
    engine::Transform& t = TmpFrisbee->GetTransform();
    t.SetLocalEulerAngles(RandomEuler());
    t.SetLocalPosition(Vec3(0));
    float scale = 1;
    if (mAniAI)
        if (const auto* row = mAniAI->LevelTemplate()) scale = row->Scale;
    // A scale of 1, also used when there is no level row, gives a frisbee of 0.4.
    t.SetLocalScale(Vec3(scale - 0.6f));
    // Gems check this name through IsFrisbeeName, so without it a hit would not count.
    TmpFrisbee->SetName(tag);
}

void P005Scene::ShowOkBtn() {
    if (!OKBtn) return;
    engine::Transform& t = OKBtn->GetTransform();
    // A hide still running would switch the button off when it ended, so it is dropped before the
    // button is shown.
    engine::Tweens::Kill(&t);
    OKBtn->SetActive(true);
    t.SetLocalScale(Vec3(0.01f));
    engine::Tweens::Scale(t, Vec3(1), kOkBtnTween).SetEase(engine::Ease::InOutBack);
}

// Shrinks from full size in 0.25 seconds and deactivates at the end. The button stays active until
// then so that the shrinking can be seen.
void P005Scene::HideOkBtn() {
    if (!OKBtn) return;
    engine::Transform& t = OKBtn->GetTransform();
    engine::Tweens::Kill(&t);
    OKBtn->SetActive(true);
    t.SetLocalScale(Vec3(1));
    const engine::Ref<GameObject> btn = OKBtn;
    engine::Tweens::Scale(t, Vec3(0.01f), kOkBtnTween)
        .SetEase(engine::Ease::InOutBack)
        .OnComplete([btn] {
            if (btn) btn->SetActive(false);
        });
}

void P005Scene::GameReadyGo() {
    // One confirm per picker: a second "go" (the button and the picker both, or a double
    // tap) would start a second thrower and camera flight over the first.
    if (!mP005GameBox || mP005GameBox->IsHiding() || !TmpFrisbee) return;
    HideOkBtn();
    // Hide marks the picker as hiding at once, which closes the guard above against a second
    // confirm.
    HideCurFrisbeeUI();
    CurrTrail =
        ToolUtils::InstantiatePrefab("Particles/Frisbee/Frisbee_04", TmpFrisbee.Get(), true);
    if (CurrTrail) {
        mEffect01 =
            ToolUtils::FindComponent<engine::ParticleSystem>(CurrTrail.Get(), "Frisbee_04_A_02");
        // The trail is held back while the frisbee is in the mouth; WaitForThrowFrisbee starts it
        // at launch.
        if (mEffect01) mEffect01->Stop();
    }
    Common::PlaySoundEffect("Common:button");
}

// The thrower is added before the camera flight, so it exists by the time aiming opens. Clearing
// bshow lets ShowDesk make another picker after the landing.
void P005Scene::HideCurFrisbeeUI() {
    if (!mP005GameBox) return;
    const engine::Ref<P005Scene> self(this);
    mP005GameBox->Hide([self] {
        if (!self) return;
        self->InitThrow();
        self->MoveCameraToThrowPos();
        self->bshow = false;
    });
}

// The thrower is a component on the frisbee itself. Its target and gravity are set before
// InitTarget is called.
void P005Scene::InitThrow() {
    if (!TmpFrisbee) return;
    mTrow = TmpFrisbee->AddComponent<P005ThrowObj>();
    if (GroundPos) mTrow->TargetPos = GroundPos->GetTransform().Position();
    mTrow->Gravity = kThrowGravity;
    mTrow->InitTarget();
}

// ---------------------------------------------------------------- camera and the cycle

void P005Scene::MoveCameraToThrowPos() {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr || !CamThrowPos) return;
    engine::Transform& t = cam->GetTransform();
    const engine::Transform& to = CamThrowPos->GetTransform();
    const engine::Ref<P005Scene> self(this);
    // Turn and move share the same second, so the camera arrives with the right view. Then the
    // puppy turns to face 90 degrees for half a second, and only then does aiming open. This path
    // runs after a confirm and again after a landing.
    engine::Tweens::RotateQuaternion(t, to.Rotation(), kCameraFlight).SetEase(engine::Ease::Linear);
    engine::Tweens::Move(t, to.Position(), kCameraFlight)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            if (!self) return;
            if (!self->mAniAI) {
                self->OnArriveAtThrowPos();
                return;
            }
            engine::Tweens::Rotate(self->mAniAI->GetTransform(), Vec3(0, 90, 0), kPuppyTurn)
                .SetEase(engine::Ease::Linear)
                .OnComplete([self] {
                    if (self) self->OnArriveAtThrowPos();
                });
        });
}

void P005Scene::OnArriveAtThrowPos() {
    OnEventDogRotate.Raise();
    SetAimSurfaces(true);
    StartCoroutine(InitStars());
    OnEventPrepared.Raise();
    Common::PlaySoundEffect("Common:Dogbark");
    // Undoes the shift ReposFrisbee made for the last release, so the next frisbee sits in the
    // mouth again.
    if (FrisbeePos) FrisbeePos->GetTransform().SetLocalPosition(kMouthPos);
    // The win is checked when the camera arrives, not at the moment of a hit, so the throw that
    // reaches the goal plays out first. The count is of gems hit, not of throws.
    if (mThowCount >= kHitsToWin) {
        Common::PlaySoundEffect("Common:boom");
        const int exp = engine::Random::Range(80, 100);
        const int gems = engine::Random::Range(30, 50);
        CompleteGame(1.2f, exp, gems);
    }
}

// ---------------------------------------------------------------- aiming and the throw

bool P005Scene::OnTouchAreaBegin(DragObject*) {
    TouchEmitLine();
    return false;
}

bool P005Scene::OnTouchAreaMoving(DragObject*, engine::Vec2) {
    TouchEmitLine();
    return false;
}

void P005Scene::TouchEmitLine() {
    engine::Camera* cam = engine::Camera::Main();
    const engine::MouseOrTouch* touch = engine::UICamera::CurrentTouch;
    if (cam == nullptr || touch == nullptr) return;
    // The surface under the finger decides how the aim is found. A touch on EmitArea is used
    // directly; from the other surfaces a second ray looks for EmitArea, down from 01, up from 03
    // and along +x from 02.
    engine::RaycastHit hit;
    const bool any = engine::Physics::Raycast(cam->ScreenPointToRay(touch->pos), hit);
    const Vec3 p = any ? hit.point : Vec3(0);
    if (p.x < kMinAimX && HasLiveThrower()) mTrow->HideTarget();
    if (!any || hit.collider == nullptr) return;
    const std::string& name = hit.collider->GetGameObject().Name();
    // Accepts EmitArea only when it is the first thing hit. Otherwise it reports false and mPos
    // keeps its last value.
    auto emitBelow = [](const Vec3& from, const Vec3& dir, Vec3& out) {
        engine::RaycastHit h;
        if (!engine::Physics::Raycast(engine::Ray{from, dir}, h) || h.collider == nullptr ||
            h.collider->GetGameObject().Name() != "EmitArea")
            return false;
        out = h.point;
        return true;
    };
    Vec3 aim;
    if (name == "EmitArea") {
        mPos = p;
        if (HasLiveThrower()) {
            mTrow->ShowTarget();
            mTrow->OnShowTargetSelected(mPos, mTrow->MaxNum);
        }
    } else if (name == "FullScreenDrag01" || name == "FullScreenDrag03") {
        const Vec3 dir = name == "FullScreenDrag01" ? Vec3(0, -1, 0) : Vec3(0, 1, 0);
        if (emitBelow(p, dir, aim)) {
            mPos = aim;
            if (HasLiveThrower()) {
                mTrow->ShowTarget();
                mTrow->OnShowTargetSelected(mPos, mTrow->MaxNum);
            }
        }
    } else if (name == "FullScreenDrag02") {
        if (emitBelow(p, Vec3(1, 0, 0), aim)) {
            mPos = aim;
            if (HasLiveThrower()) {
                // The aim still follows the finger here, but the marker ends up hidden, since a
                // release over this surface does not throw.
                mTrow->OnShowTargetSelected(mPos, mTrow->MaxNum);
                mTrow->HideTarget();
            }
        }
    }
}

bool P005Scene::OnTouchAreaEnd(DragObject*) {
    engine::Camera* cam = engine::Camera::Main();
    const engine::MouseOrTouch* touch = engine::UICamera::CurrentTouch;
    if (cam == nullptr || touch == nullptr) return false;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(cam->ScreenPointToRay(touch->pos), hit) ||
        hit.collider == nullptr)
        return false;
    mPos = hit.point;
    // A release too far back or over FullScreenDrag02 cancels the aim. The surfaces stay on, so
    // the player can try again with the same frisbee.
    if (mPos.x < kMinAimX || hit.collider->GetGameObject().Name() == "FullScreenDrag02") {
        if (HasLiveThrower()) mTrow->HideTarget();
        return false;
    }
    SetAimSurfaces(false);
    // After a landing the surfaces come back on before a new frisbee is confirmed, so a release
    // can arrive with no thrower to use.
    if (!HasLiveThrower()) return false;
    // Touch stays off through the flight; WaitEnable gives it back once the next picker is there.
    SetSceneTouchEnable(false);
    ReposFrisbee();
    mTrow->HideTarget();
    // The raised count moves InitStars on to its next group of slots when the camera arrives
    // again.
    ++mEmitCount;
    OnEventEmitFrisbee.Raise();
    if (mAniAI) mAniAI->PlayThenIdle("A_play");
    Invoke("WaitForThrowFrisbee", kThrowDelay);
    return false;
}

// Moves the anchor, not the frisbee, which rides along as its child until the launch takes it off.
void P005Scene::ReposFrisbee() {
    if (!FrisbeePos) return;
    engine::Transform& t = FrisbeePos->GetTransform();
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, kReleasePos, 0.35f).SetEase(engine::Ease::Linear);
}

void P005Scene::WaitForThrowFrisbee() {
    if (!mTrow) return;
    GameObject& frisbee = mTrow->GetGameObject();
    engine::Transform* top = Art ? Art->GetTransform().Parent() : nullptr;
    // Taken off the mouth before the launch; left there, the puppy's animation would carry the
    // flying frisbee with it.
    frisbee.GetTransform().SetParent(top, true);
    mTrow->Launch(nullptr, mTrow->TargetPos, mPos, mTrow->VerticalVelocity, kThrowGravity);
    if (mEffect01) mEffect01->Play();
    auto* mesh = frisbee.GetComponent<engine::MeshCollider>();
    // Built once per frisbee. One that is thrown again keeps its collider, body and relay, so a
    // landing is not reported twice.
    if (mesh == nullptr) {
        mesh = frisbee.AddComponent<engine::MeshCollider>();
        FillDiscHull(*mesh);
        mesh->SetConvex(true);
        auto* body = frisbee.AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        auto* relay = frisbee.AddComponent<TriggerEvent>();
        relay->OnEventTriggerEnterOther.Add(
            [this](GameObject& o, engine::Collider& c) { OnFrisbeeTriggerEnter(o, c); }, this);
    }
    // Set for every launch because a landing clears it. As a trigger the frisbee passes through
    // gems and reports the ground instead of bouncing off it.
    mesh->IsTrigger = true;
    // The follow starts 0.38 seconds into the flight and repeats until WaitFrisbeeArrive cancels
    // it.
    InvokeRepeating("MoveCameraToDogTargetPos", kFollowDelay, kFollowRate);
}

void P005Scene::MoveCameraToDogTargetPos() {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr || !TmpFrisbee) return;
    engine::Transform& t = cam->GetTransform();
    const Vec3 c = t.Position();
    // The camera leads by 2.5 along x and keeps its height and depth: a frisbee at x = 4 sends it
    // to x = 6.5.
    const float x = TmpFrisbee->GetTransform().Position().x + kFollowAhead;
    const Vec3 goal(x, c.y, c.z);
    // Called every frame of the flight: the running follow only gets its new end.
    if (mFollow.Target() == &t && mFollow.ChangeEndValue(goal)) return;
    // No follow can be redirected, so whatever else is moving the camera is stopped before a new
    // one starts.
    engine::Tweens::Kill(&t);
    mFollow = engine::Tweens::Move(t, goal, kFollowTween).SetEase(engine::Ease::Linear);
}

// ---------------------------------------------------------------- landing and the return

void P005Scene::OnFrisbeeTriggerEnter(GameObject& other, engine::Collider& col) {
    // Only the flight lands: a frisbee at rest that touches another ground piece must not
    // stop the camera's way back.
    if (!StartsWith(col.GetGameObject().Name(), "GroundCollider") || !mTrow) return;
    OnEventFrisbeeHitDog.Raise();
    // From here physics moves the body, so the frisbee drops and settles instead of hanging where
    // the throw ended.
    if (auto* body = other.GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
    // Solid again, so the ground it fell on holds it instead of letting it drop forever.
    if (auto* mesh = other.GetComponent<engine::MeshCollider>()) mesh->IsTrigger = false;
    if (mAniAI) mAniAI->PlayThenIdle("A_idle");
    Invoke("WaitFrisbeeArrive", kArriveDelay);
    if (engine::Camera* cam = engine::Camera::Main()) engine::Tweens::Kill(&cam->GetTransform());
    engine::Object::Destroy(mTrow.Get());
    // Cleared at once, so the test at the top turns away further ground contacts of this same
    // frisbee.
    mTrow = nullptr;
    bShowOkBtn = false;
}

void P005Scene::WaitFrisbeeArrive() {
    OnEventFrisbeeArrived.Raise();
    SimpleDrawLine::Clear();
    if (mEffect01) mEffect01->Stop();
    // Has to come before MoveCameraToThrowPos: a follow still repeating would kill the flight back
    // and pull the camera to the frisbee again.
    CancelInvoke("MoveCameraToDogTargetPos");
    ShowDesk();
    MoveCameraToThrowPos();
}

void P005Scene::ShowDesk() {
    // One picker at a time: the flag is set here and cleared when that picker has finished hiding.
    if (bshow) return;
    bshow = true;
    SetSceneTouchEnable(false);
    mP005GameBox = P005GameBox::Generate();
    WirePicker();
    Invoke("WaitEnable", 0.1f);
}

void P005Scene::WaitEnable() {
    SetSceneTouchEnable(true);
}

// ---------------------------------------------------------------- gem targets

engine::Coroutine P005Scene::InitStars() {
    // Both a missing slot and one that still holds a gem are passed over, so gems that were not
    // hit stay where they are.
    auto empty = [](const engine::Ref<GameObject>& slot) {
        return slot && slot->GetTransform().ChildCount() == 0;
    };
    // The count is read afresh at each stage because throws can happen during the waits. Before
    // the first throw the stable slots are filled.
    if (mEmitCount == 0) {
        for (size_t i = 0; i < StableStarPos.size(); ++i) {
            if (!empty(StableStarPos[i])) continue;
            FillSlot(*StableStarPos[i]);
            co_await engine::WaitForSeconds(kFillStep);
        }
    }
    if (mEmitCount == 1 || mEmitCount == 2) {
        // The bound follows the count, which a throw may raise while this runs.
        for (int k = 4 * mEmitCount; k < 4 * mEmitCount + 4 && k < int(mStarID.size()); ++k) {
            const size_t slot = size_t(mStarID[size_t(k)]);
            if (slot >= StarPos.size() || !empty(StarPos[slot])) continue;
            FillSlot(*StarPos[slot]);
            co_await engine::WaitForSeconds(kFillStep);
        }
        // If the third throw came during the filling, the code goes on to the last stage instead
        // of stopping.
        if (mEmitCount < 3) co_return;
    }
    if (mEmitCount >= 3) {
        // From the third throw on, every empty slot of StarPos is refilled, in slot order and no
        // longer by the shuffled list.
        for (size_t i = 0; i < StarPos.size(); ++i) {
            if (!empty(StarPos[i])) continue;
            FillSlot(*StarPos[i]);
            co_await engine::WaitForSeconds(kFillStep);
        }
    }
}

// The gem becomes a child of the slot, and that child is what marks the slot as taken; destroying
// the gem frees it for a refill.
void P005Scene::FillSlot(GameObject& slot) {
    const std::string path = kGemPrefix + std::to_string(engine::Random::Range(1, 17));
    if (GameObject* star = ToolUtils::InstantiatePrefab(path, &slot, true)) {
        InitAStar(*star);
    }
}

void P005Scene::InitAStar(GameObject& star) {
    // The gem's box is solid and its body kinematic, so it holds its place; the flying frisbee is
    // the trigger side of the contact.
    star.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    star.AddComponent<TriggerEvent>()->OnEventTriggerEnterOther.Add(
        [this](GameObject& o, engine::Collider& c) { OnStarTriggerEnter(o, c); }, this);
    auto* clip = star.AddComponent<game_model::Entity>();
    clip->PlayAnimation("PR_Star", 0.3f, 0.6f);
    // Subscribed by owner, so OnAniStarCompleted can take the handler off after the first
    // completion.
    clip->OnAnimationCompletedWithName.Add([this](const std::string& n, game_model::Entity* e,
                                                  int loops) { OnAniStarCompleted(n, e, loops); },
                                           this);
    star.AddComponent<engine::BoxCollider>()->Size = kStarBox;
}

void P005Scene::OnAniStarCompleted(const std::string&, game_model::Entity* star, int) {
    if (star == nullptr) return;
    GameObject& go = star->GetGameObject();
    engine::Transform& t = go.GetTransform();
    auto* scale = go.AddComponent<engine::TweenScale>();
    scale->From = t.LocalScale() - Vec3(0.1f);
    scale->To = t.LocalScale() + Vec3(0.2f);
    scale->Style = engine::UITweenStyle::PingPong;
    // Without this a further completion would add a second pair of tweens to the same gem.
    star->OnAnimationCompletedWithName.RemoveOwner(this);
    auto* bob = go.AddComponent<engine::TweenPosition>();
    bob->From = t.LocalPosition();
    bob->To = t.LocalPosition() + Vec3(0, 0.08f, 0);
    bob->Style = engine::UITweenStyle::PingPong;
    bob->Duration = 2;
}

void P005Scene::OnStarTriggerEnter(GameObject& other, engine::Collider& col) {
    // Here other is the gem and col is what touched it; contacts with anything not named like a
    // frisbee are ignored.
    if (!IsFrisbeeName(col.GetGameObject().Name())) return;
    if (mStarBrake) {
        // One burst effect serves all gems, so it is moved to the hit one, whose position is read
        // before the gem is destroyed.
        mStarBrake->GetTransform().SetPosition(other.GetTransform().Position());
        mStarBrake->Play();
    }
    ++mThowCount;
    engine::Object::Destroy(&other);
    Common::PlaySoundEffect("Common:ballhit");
    // Range leaves out its upper end, so a hit pays 2 to 4 gems. They go through the info box when
    // there is one and straight to GameManager otherwise.
    const int gems = engine::Random::Range(2, 5);
    if (AniInfo)
        AniInfo->AddGem(gems);
    else
        GameManager::Instance().AddGemCount(gems);
}

// ---------------------------------------------------------------- white flash

void P005Scene::ShowScreenWhite() {
    // Fades to full white in 0.8 seconds, rearranges the page behind it and fades back. With
    // enough hits the camera returns to its start and the puppy barks; otherwise the same frisbee
    // is made ready for another throw without a camera flight.
    if (!mScrenWhite) return;
    mScrenWhite->GetGameObject().SetActive(true);
    const engine::Ref<P005Scene> self(this);
    const engine::Ref<engine::UISprite> white = mScrenWhite;
    // If the sprite is gone the getter answers with the end value, so the tween has nothing left
    // to change.
    engine::Tweens::To<float>([white] { return white ? white->Alpha() : 1.0f; },
                              [white](float a) {
                                  if (white) white->SetAlpha(a);
                              },
                              1.0f, kWhiteFade)
        .SetEase(engine::Ease::Linear)
        .SetTarget(white.Get())
        .OnComplete([self] {
            if (!self) return;
            engine::Camera* cam = engine::Camera::Main();
            if (self->mThowCount >= kWhiteResetHits) {
                if (cam && self->CamStartPos)
                    cam->GetTransform().SetPosition(self->CamStartPos->GetTransform().Position());
                self->CancelInvoke("MoveCameraToThrowPos");
                self->HideScreenWhite([self] {
                    if (self && self->mAniAI) self->mAniAI->PlayAnimation("Bark_01", 0.3f, 0.6f);
                });
                return;
            }
            self->HideScreenWhite(nullptr);
            if (self->TmpFrisbee && self->FrisbeePos) {
                engine::Transform& f = self->TmpFrisbee->GetTransform();
                // The frisbee goes back under the anchor first and is then centred, since the zero
                // position is meant in the anchor's space.
                f.SetParent(&self->FrisbeePos->GetTransform(), true);
                f.SetLocalPosition(Vec3(0));
                f.SetLocalEulerAngles(RandomEuler());
            }
            if (cam && self->CamThrowPos)
                cam->GetTransform().SetPosition(self->CamThrowPos->GetTransform().Position());
            self->OnEventPrepared.Raise();
            self->OnEventDogRotate.Raise();
            // The landing removed the old thrower, so a new one is added before the aiming
            // surfaces open.
            self->InitThrow();
            self->SetAimSurfaces(true);
            self->StartCoroutine(self->InitStars());
        });
}

void P005Scene::HideScreenWhite(std::function<void()> callback) {
    if (!mScrenWhite) {
        // Without a sprite there is nothing to fade, but the callback still runs, so the caller's
        // next step is not lost.
        if (callback) callback();
        return;
    }
    const engine::Ref<engine::UISprite> white = mScrenWhite;
    engine::Tweens::To<float>([white] { return white ? white->Alpha() : 0.0f; },
                              [white](float a) {
                                  if (white) white->SetAlpha(a);
                              },
                              0.0f, kWhiteFade)
        .SetEase(engine::Ease::Linear)
        .SetTarget(white.Get())
        .OnComplete([white, callback] {
            // Faded out it shows nothing, but active it would still blend over every pixel.
            if (white && white->Alpha() <= 0) white->GetGameObject().SetActive(false);
            if (callback) callback();
        });
}
