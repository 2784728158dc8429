/*
 * Runs the bathing page as a chain of steps, each unlocking the next: the camera moves in, the
 * brush arrives, bubbles are placed up to the limit, the brush leaves, the shower head arrives and
 * the puppy's water count ends the game. Items become touchable by enabling their colliders only
 * at the end of their entrance, and lose them again when their step ends. Drag handlers drive the
 * two playing steps, while callbacks of MoveToDestination drive the changes between them.
 * mSoapDone and bComplete make each ending run once. InitAnimal has to come before InitSoap and
 * MoveCameraToDog, which use the puppy and mItemInPos.
 */
#include "activities/bathing/P001Scene.h"

#include <algorithm>
#include <cmath>

#include "activities/bathing/P001AniAI.h"
#include "engine/core/Random.h"
#include "engine/fx/Fx.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "framework/media/Common.h"
#include "framework/ui/DragObject.h"
#include "framework/util/ToolUtils.h"
#include "game_model/GameManager.h"

ENGINE_REGISTER(P001Scene)

using engine::GameObject;
using engine::Vec3;
using game_model::GameManager;

namespace {

void SetColliderEnabled(GameObject* go, bool enabled) {
    if (go == nullptr) return;
    if (auto* c = go->GetComponent<engine::Collider>()) c->SetEnabled(enabled);
}

// Gives a hand bone a small box collider, sized and centred in the bone's own space. A puppy
// without that bone is left as it is.
void HandBox(GameObject& puppy, const char* bone, const Vec3& centre) {
    GameObject* hand = ToolUtils::FindGameObjectByNameInAllChildren(&puppy, bone);
    if (hand == nullptr) return;
    auto* box = hand->AddComponent<engine::BoxCollider>();
    box->Size = Vec3(0.08f, 0.02f, 0.03f);
    box->Center = centre;
}

bool Named(const engine::RaycastHit& hit, const char* name) {
    return hit.collider != nullptr && hit.collider->GetGameObject().Name() == name;
}

// The physics query promises no order to the page; the walk needs nearest first.
void SortByDistance(std::vector<engine::RaycastHit>& hits) {
    // The hits were passed by value down to BodyPoint and SecondPoint, so the sort does not
    // disturb the caller's list.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.distance < b.distance; });
}

}  // namespace

void P001Scene::Describe(engine::TypeBuilder<P001Scene>& t) {
    t.Setting("Art", &P001Scene::Art)
        .Setting("UIRoot", &P001Scene::UIRoot)
        .Setting("mBubbleCDTime", &P001Scene::mBubbleCDTime)
        .Setting("mBubbleMaxNum", &P001Scene::mBubbleMaxNum);
}

// ---- rules ----

bool P001Scene::BubbleReady(float now, float last, float coolDown) {
    // With the default 0.35 the gap must exceed 0.175 seconds.
    return now - last > coolDown * 0.5f;
}

std::optional<Vec3> P001Scene::BodyPoint(std::vector<engine::RaycastHit> hits) {
    SortByDistance(hits);
    for (const auto& hit : hits)
        if (Named(hit, P001AniAI::kBodyCollider)) return hit.point;
    return std::nullopt;
}

std::optional<Vec3> P001Scene::SecondPoint(std::vector<engine::RaycastHit> hits) {
    SortByDistance(hits);
    std::optional<Vec3> point;
    // For body at 0.4, body at 0.6, hair at 0.7 and body at 0.9 the result is the hair at 0.7.
    // Without hair it is the farthest body hit, 0.9; with neither, there is no point.
    for (const auto& hit : hits) {
        if (Named(hit, P001AniAI::kBodyCollider)) {
            point = hit.point;
        } else if (Named(hit, P001AniAI::kHairCollider)) {
            point = hit.point;
            break;
        }
    }
    return point;
}

std::optional<Vec3> P001Scene::RayOnPlane(const engine::Ray& ray, const Vec3& normal,
                                          const Vec3& point) {
    // The distance along the ray is the gap to the plane measured along the normal, divided by how
    // fast the ray closes it. From z = 10 straight along +z to the plane z = 13.708 that is 3.708
    // / 1.
    const float denom = glm::dot(normal, ray.direction);
    if (std::abs(denom) < 1e-6f) return std::nullopt;
    const float d = glm::dot(point - ray.origin, normal) / denom;
    // Written as a negated test so that a NaN distance is refused too.
    if (!(d > 0) || !std::isfinite(d)) return std::nullopt;
    return ray.GetPoint(d);
}

Vec3 P001Scene::ToParentSpace(const GameObject& item, const Vec3& world) {
    const engine::Transform* parent = item.GetTransform().Parent();
    // An item without a parent has local coordinates equal to world ones.
    return parent ? parent->InverseTransformPoint(world) : world;
}

// ---- set-up ----

GameObject* P001Scene::FindInArt(const char* name) const {
    // A missing object is logged and returned as null; callers test for it and leave out their
    // part of the page.
    GameObject* go = ToolUtils::FindGameObjectByNameInAllChildren(Art.Get(), name);
    if (go == nullptr) engine::Log::Error(std::string("P001Scene: the scene has no ") + name);
    return go;
}

void P001Scene::SuperAwake() {
    PMiniGame::SuperAwake();
    InitAnimal();
    CoarsenBeads();
}

// The rim beads and foam balls are under a hundred pixels across even in the front: a
// sphere of two thirds the usual facets stays round there with under half the triangles,
// and its own coarser stand-ins still serve the far side of the tub.
void P001Scene::CoarsenBeads() {
    GameObject* beads = FindInArt("Beads");
    if (beads == nullptr) return;
    // One mesh serves all the beads, built the first time this runs and kept for later visits to
    // the page.
    static const std::shared_ptr<engine::Mesh> kBead =
        engine::Mesh::Primitive(engine::PrimitiveType::Sphere, kBeadSegments);
    for (auto* f : beads->GetComponentsInChildren<engine::MeshFilter>(true)) f->SetMesh(kBead);
}

void P001Scene::SuperStart() {
    PMiniGame::SuperStart();
}

void P001Scene::InitGame() {
    PMiniGame::InitGame();
    InitSoap();
    InitJet();
    // Comes last because without a CamEndPos the brush entrance starts at once, and it needs the
    // mItemSoap that InitSoap finds.
    MoveCameraToDog();
}

void P001Scene::InitAnimal() {
    AnimalPos = FindInArt("AnimalPos");
    mItemInPos = FindInArt("ItemInPos");
    if (!AnimalPos) return;
    // Everything below needs the puppy; without it mAniAI stays empty, and later steps test for
    // that.
    mAniAI = P001AniAI::Replace(GameManager::Instance().SelectedAniKey, AnimalPos.Get(), true);
    if (!mAniAI) return;
    mAniAI->CurShadowType = game_model::Animal::ShadowType::None;
    mAniAI->bInitCollider = false;
    GameObject& dog = mAniAI->GetGameObject();
    // The two hands get centres of opposite sign in y and z.
    HandBox(dog, "cu_puppy_R_hand", Vec3(0, 0.01f, -0.02f));
    HandBox(dog, "cu_puppy_L_hand", Vec3(0, -0.01f, 0.02f));
    mAniAI->P001Scene_ = this;
}

void P001Scene::InitSoap() {
    mItemSoap = FindInArt("PR_BathBrush");
    if (mItemSoap) {
        // The brush stays hidden and untouchable until MoveCameraToDog brings it in.
        SetColliderEnabled(mItemSoap.Get(), false);
        mItemSoap->SetActive(false);
    }
    // The effect is made now but kept inactive, so that EndSoap only has to switch it on. This
    // stands before the brush check, so it does not depend on the brush.
    if (mAniAI && mAniAI->EffectPos) {
        mSoapEffect = ToolUtils::InstantiatePrefab(kSoapDoneEffect, mAniAI->EffectPos.Get(), true);
        if (mSoapEffect) mSoapEffect->SetActive(false);
    }
    if (!mItemSoap) return;
    auto* drag = mItemSoap->AddComponent<DragObject>();
    drag->NoTouchEffect = true;
    drag->OnTouchBegin.Add([this](DragObject* s) { return OnItemSoapTouchBegin(s); }, this);
    drag->OnMoving.Add([this](DragObject* s, engine::Vec2 d) { return OnItemSoapMoving(s, d); },
                       this);
    drag->OnTouchEnd.Add([this](DragObject* s) { return OnItemSoapTouchEnd(s); }, this);
    drag->OnGoBack.Add([this](DragObject* s) { return OnItemSoapGoback(s); }, this);
}

void P001Scene::InitJet() {
    mItemJetRose = FindInArt("PR_JetRose");
    mJetRoseParticle = FindInArt("Water_01");
    // The head is dragged on a plane facing z through kJetPlanePoint, which keeps its depth at
    // 13.708 wherever the finger goes.
    mPlaneNormal = Vec3(0, 0, 1);
    mPlanePoint = kJetPlanePoint;
    if (!mItemJetRose) return;
    // Stays off until BeginRinse, so the shower head cannot be grabbed while the puppy is being
    // soaped.
    SetColliderEnabled(mItemJetRose.Get(), false);
    auto* drag = mItemJetRose->AddComponent<DragObject>();
    drag->NoTouchEffect = true;
    drag->OnTouchBegin.Add([this](DragObject* s) { return OnItemJetRoseTouchBegin(s); }, this);
    drag->OnMoving.Add([this](DragObject* s, engine::Vec2 d) { return OnItemJetRoseMoving(s, d); },
                       this);
    drag->OnTouchEnd.Add([this](DragObject* s) { return OnItemJetRoseTouchEnd(s); }, this);
    drag->OnGoBack.Add([this](DragObject* s) { return OnItemJetRoseGoback(s); }, this);
}

void P001Scene::MoveCameraToDog() {
    // The callbacks run after delays, when the page may already be gone, so each one tests this
    // reference before using it.
    const engine::Ref<P001Scene> self(this);
    auto brushIn = [self] {
        if (!self || !self->mItemSoap) return;
        GameObject& brush = *self->mItemSoap;
        brush.SetActive(true);
        // Without an ItemInPos the brush moves to where it already is, which still leads to the
        // callback that enables it.
        Vec3 pos = brush.GetTransform().LocalPosition(), rot(0);
        if (self->mItemInPos) {
            pos = ToParentSpace(brush, self->mItemInPos->GetTransform().Position());
            rot = self->mItemInPos->GetTransform().LocalEulerAngles();
        }
        self->MoveToDestination(&brush.GetTransform(), 1, true, pos, rot, 0, engine::Ease::Linear,
                                [self] {
                                    if (!self) return;
                                    // Only now can the brush be grabbed. The body colliders are
                                    // baked at the same moment, so they match the puppy's pose
                                    // when scrubbing starts.
                                    SetColliderEnabled(self->mItemSoap.Get(), true);
                                    if (self->mAniAI) self->mAniAI->AddMeshCollider();
                                });
    };
    GameObject* camEnd = FindInArt("CamEndPos");
    if (camEnd != nullptr)
        MoveCamera(camEnd, 1, brushIn, engine::Ease::Linear);
    else
        brushIn();
}

void P001Scene::ShowItemTip(bool isEnable, const Vec3& euler, GameObject* item) {
    if (item == nullptr) return;
    engine::Transform& t = item->GetTransform();
    if (!isEnable) {
        // The hint swings with endless loops and would not stop by itself, so it is killed before
        // the item turns to its rest angle.
        engine::Tweens::Kill(&t);
        engine::Tweens::LocalRotate(t, euler, 0.35f);
        return;
    }
    const engine::Ref<GameObject> ref(item);
    // First the item settles at the given angle, then it rocks between that angle and 20 degrees
    // less about x, 0.7 seconds each way. The rocking waits for the first turn so that it starts
    // from a known pose.
    engine::Tweens::LocalRotate(t, euler, 0.35f).OnComplete([ref, euler] {
        if (!ref) return;
        engine::Tweens::LocalRotate(ref->GetTransform(), euler + Vec3(-20, 0, 0), 0.7f)
            .SetLoops(-1, engine::LoopType::Yoyo);
    });
}

// ---- soap ----

bool P001Scene::OnItemSoapTouchBegin(DragObject*) {
    // Clears the cool-down, so a new stroke need not wait for the gap left by the previous one.
    mBubbleLastTime = 0;
    ShowItemTip(false, Vec3(0), mItemSoap.Get());
    return false;
}

void P001Scene::PlaceBubble(const Vec3& at) {
    if (!mAniAI) return;
    // The kind must stay within 1 to 3: it picks the prefab and, less one, indexes the three lists
    // of mBubbleMaterials.
    const int kind = engine::Random::Range(1, 4);
    GameObject* bubble = ToolUtils::InstantiatePrefab(kBubblePrefix + std::to_string(kind),
                                                      &mAniAI->GetGameObject(), true);
    if (bubble == nullptr) return;
    auto& shared = mBubbleMaterials[size_t(kind - 1)];
    const std::vector<engine::MeshRenderer*> parts =
        bubble->GetComponentsInChildren<engine::MeshRenderer>(true);
    // The first bubble of a kind supplies the materials and later ones take them over by position.
    // If the number of renderers differs, the bubble keeps its own.
    if (shared.empty()) {
        for (auto* r : parts) shared.push_back(r->SharedMaterial());
    } else if (shared.size() == parts.size()) {
        for (size_t i = 0; i < parts.size(); ++i) parts[i]->SetSharedMaterial(shared[i]);
    }
    // A bubble is a few dozen pixels across: a sphere of a quarter of the usual facets is
    // still round at that size, and 160 of them no longer cost more than the whole bathroom.
    static const std::shared_ptr<engine::Mesh> kBubbleBall =
        engine::Mesh::Primitive(engine::PrimitiveType::Sphere, kBubbleSegments);
    for (auto* f : bubble->GetComponentsInChildren<engine::MeshFilter>(true))
        f->SetMesh(kBubbleBall);
    engine::Transform& t = bubble->GetTransform();
    // The bubble is a child of the puppy but is placed in world space, since the ray hit is a
    // world point; afterwards it turns with the puppy.
    t.SetPosition(at);
    t.SetLocalScale(Vec3(1));
    const float s = engine::Random::Range(0.8f, 0.9f);
    // Pulses endlessly between full size and a random 0.8 to 0.9, so bubbles differ in how far
    // they shrink.
    engine::Tweens::Scale(t, Vec3(s), 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
}

bool P001Scene::OnItemSoapMoving(DragObject*, engine::Vec2) {
    if (mSoapDone) return true;
    engine::Camera* cam = engine::Camera::Main();
    const float now = engine::Time::TimeSinceStart();
    if (cam != nullptr && mItemSoap && BubbleReady(now, mBubbleLastTime, mBubbleCDTime)) {
        // The ray goes through the brush's own position on screen, not the finger's, so foam
        // appears beneath the brush even when the two are apart.
        const Vec3 s = cam->WorldToScreenPoint(mItemSoap->GetTransform().Position());
        const auto point =
            BodyPoint(engine::Physics::RaycastAll(cam->ScreenPointToRay(engine::Vec2(s.x, s.y))));
        if (point) {
            PlaceBubble(*point);
            ++mBubbleCount;
            // Only a bubble that landed restarts the cool-down; a stroke beside the body can place
            // one as soon as it reaches it.
            mBubbleLastTime = now;
            if (engine::Random::Range(0.0f, 1.0f) > 0.9f) {
                // About one bubble in ten gets a partner. This ray starts one unit further along
                // +z and runs back towards -z, so it can meet surfaces behind the first point. The
                // partner does not add to mBubbleCount.
                const engine::Ray back{*point + Vec3(0, 0, 1), Vec3(0, 0, -1)};
                if (const auto second = SecondPoint(engine::Physics::RaycastAll(back))) {
                    PlaceBubble(*second);
                    if (!Common::IsPlaySoundEffect("Common:ShuaZi"))
                        Common::PlaySoundEffect("Common:ShuaZi");
                }
            }
        }
    }
    if (mBubbleCount >= mBubbleMaxNum / 2 && mAniAI) mAniAI->PonyRotateTo(Vec3(0, 90, 0), [] {});
    if (mBubbleCount >= mBubbleMaxNum) EndSoap();
    return mBubbleCount >= mBubbleMaxNum;
}

void P001Scene::EndSoap() {
    if (mSoapDone || !mItemSoap) return;
    // Set before the moves start, so that further drag events return early and OnItemSoapGoback
    // does not start the hint on a departing brush.
    mSoapDone = true;
    GameObject& brush = *mItemSoap;
    // A running hint or turn would compete with the moves below, and the drag has to let go of the
    // brush for the same reason.
    engine::Tweens::Kill(&brush.GetTransform());
    if (auto* drag = brush.GetComponent<DragObject>()) drag->RemoveEventFocus();
    SetColliderEnabled(&brush, false);
    if (mSoapEffect) mSoapEffect->SetActive(true);
    Common::PlaySoundEffect("Common:Win");
    Vec3 rest = brush.GetTransform().Position();
    if (mItemInPos) rest = mItemInPos->GetTransform().Position();
    // Both stops are worked out in the space of the brush's parent, where the moves happen: first
    // the entry position, then two units from it along -z.
    const Vec3 first = ToParentSpace(brush, rest);
    const Vec3 away = ToParentSpace(brush, rest - Vec3(0, 0, 2));
    const engine::Ref<P001Scene> self(this);
    // Three moves of 0.65 seconds follow one another, so the rinse begins about two seconds after
    // the last bubble. Each starts in the callback of the one before; a missing shower head ends
    // the chain.
    MoveToDestination(
        &brush.GetTransform(), 0.65f, true, first, Vec3(0), 0, engine::Ease::InSine, [self, away] {
            if (!self || !self->mItemSoap) return;
            self->MoveToDestination(&self->mItemSoap->GetTransform(), 0.65f, true, away, Vec3(0), 0,
                                    engine::Ease::InSine, [self] {
                                        if (!self || !self->mItemJetRose) return;
                                        GameObject& head = *self->mItemJetRose;
                                        self->MoveToDestination(&head.GetTransform(), 0.65f, true,
                                                                ToParentSpace(head, kJetStartPos),
                                                                Vec3(0), 0, engine::Ease::InSine,
                                                                [self] {
                                                                    if (self) self->BeginRinse();
                                                                });
                                    });
        });
}

void P001Scene::BeginRinse() {
    // The puppy may raise this signal only from here on: it checks for listeners first, and
    // earlier hits merely raise its count.
    if (mAniAI) mAniAI->OnGameComplete.Add([this] { AniParticleCollision(); }, this);
    SetColliderEnabled(mItemJetRose.Get(), true);
    // The smaller body shape applies to the rinse only; bubbles needed the larger one.
    if (mAniAI) mAniAI->ResetMeshCollider();
    mRinsing = true;
}

bool P001Scene::OnItemSoapTouchEnd(DragObject*) {
    return false;
}

bool P001Scene::OnItemSoapGoback(DragObject*) {
    if (!mSoapDone) ShowItemTip(true, Vec3(0), mItemSoap.Get());
    return false;
}

// ---- rinse ----

void P001Scene::PlayJetRoseParticle(bool isTrue) {
    if (!mJetRoseParticle) return;
    auto* ps = mJetRoseParticle->GetComponent<engine::ParticleSystem>();
    if (ps == nullptr) return;
    if (isTrue)
        ps->Play();
    else
        ps->Stop();
}

bool P001Scene::OnItemJetRoseTouchBegin(DragObject*) {
    ShowItemTip(false, Vec3(0), mItemJetRose.Get());
    PlayJetRoseParticle(true);
    return false;
}

bool P001Scene::OnItemJetRoseMoving(DragObject*, engine::Vec2) {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr || !mItemJetRose) return true;
    // Without a current touch the last known position is used, so the ray still has a screen
    // point.
    const engine::Vec2 touch = engine::UICamera::CurrentTouch ? engine::UICamera::CurrentTouch->pos
                                                              : engine::UICamera::LastTouchPosition;
    const auto p = RayOnPlane(cam->ScreenPointToRay(touch), mPlaneNormal, mPlanePoint);
    if (!p) return true;
    engine::Transform& t = mItemJetRose->GetTransform();
    // x and z follow the finger, but the height takes one of two values: a plane point at y = 0.9
    // gives 1.1, one at 1.12 gives 1.15. The short tween smooths the step between them.
    engine::Tweens::Move(t, Vec3(p->x, JetHeight(p->y), p->z), 0.1f);
    if (!Common::IsPlaySoundEffect("Common:pour_01")) Common::PlaySoundEffect("Common:pour_01");
    return true;
}

bool P001Scene::OnItemJetRoseTouchEnd(DragObject*) {
    PlayJetRoseParticle(false);
    return false;
}

bool P001Scene::OnItemJetRoseGoback(DragObject*) {
    // The head is turned back to its tilted rest angle without the rocking hint.
    ShowItemTip(false, Vec3(0, -30, 0), mItemJetRose.Get());
    return false;
}

// ---- the end ----

void P001Scene::AniParticleCollision() {
    // The puppy raises its signal on each hit from the 180th on, so without this test the rewards
    // and effects would repeat.
    if (bComplete) return;
    // The puppy's counter is still at 0 here, a state that forbids turning, so swipes no longer
    // move it.
    if (mAniAI) mAniAI->UpdatePonyState();
    OnItemJetRoseEnd();
    bComplete = true;
}

void P001Scene::OnItemJetRoseEnd() {
    if (mItemJetRose) {
        GameObject& head = *mItemJetRose;
        // Stops a follow tween of OnItemJetRoseMoving, which would otherwise pull against the
        // upward exit below.
        engine::Tweens::Kill(&head.GetTransform());
        if (auto* drag = head.GetComponent<DragObject>()) drag->RemoveEventFocus();
        SetColliderEnabled(&head, false);
    }
    // The drag is cut off here rather than ended by the player, so the water is stopped
    // explicitly.
    PlayJetRoseParticle(false);
    if (mAniAI && mAniAI->EffectPos) {
        if (GameObject* fx =
                ToolUtils::InstantiatePrefab(kRinseDoneEffect, mAniAI->EffectPos.Get(), true))
            fx->GetTransform().SetLocalPosition(Vec3(0, -0.126f, 0.017f));
    }
    if (mItemJetRose) {
        engine::Transform& t = mItemJetRose->GetTransform();
        // The exit is relative: 1.25 up in the parent's space from wherever the head was released.
        MoveToDestination(&t, 0.8f, true, t.LocalPosition() + Vec3(0, 1.25f, 0), Vec3(0), 0,
                          engine::Ease::Linear, nullptr);
    }
    Common::PlaySoundEffect("Common:Win");
    const int exp = engine::Random::Range(10, 16);
    const int gems = engine::Random::Range(30, 60);
    CompleteGame(kCompleteDelay, exp, gems);
    ToolUtils::InstantiatePrefab(kFinishEffect, UIRoot.Get(), true);
}
