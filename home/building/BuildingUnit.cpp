/*
 * Runs one building in the yard: its position and turn on the cell map, its clips, its touch boxes
 * and its copy arrows. Init must come first, as it finds the child objects and builds the markers
 * the other methods use. Changes of state, cell or turn mark the unit dirty, and Refresh then
 * brings markers, clips and colliders into line. While the unit is lifted, a repeating call keeps
 * moving its touch boxes towards the camera. The turned footprint worked out by SetRotate is
 * shared by the clamping in SetPos and by the collider.
 */
#include "home/building/BuildingUnit.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WudgeEventDelegate.h"
#include "framework/util/ToolUtils.h"
#include "game_model/Entity.h"
#include "game_model/tables/BuildingTemplate.h"
#include "home/building/BuildingMap.h"
#include "home/building/BuildingTemplateEx.h"

ENGINE_REGISTER(BuildingUnit)

using engine::Vec3;

namespace {

constexpr float kClipThreshold = 0.9f;
constexpr float kCrossFade = 0.15f;

// Spaces are not trimmed, so " 5" fails, as do an empty field and trailing characters.
bool ParseInt(std::string_view s, int& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

void BuildingUnit::Describe(engine::TypeBuilder<BuildingUnit>& t) {
    // Refresh starts, checks and cancels this method by its name, so the string here must match
    // the one used there.
    t.Method("OnUpdateBoxCollider", &BuildingUnit::OnUpdateBoxCollider);
}

float BuildingUnit::UnitSize() const {
    return Map ? Map->UnitSize : 1.0f;
}

// The order matters. Map and Template are set before InitGrids and RotateValue, which need the
// cell size and the cell list, and the markers must exist before RotateValue gives them their
// places. Resetting mMapPos to "no cell yet" keeps the first SetPos from being skipped as no
// change.
void BuildingUnit::Init(int key, BuildingMap* map, int rotate) {
    mMapPos = BuildingPos();
    mLastPlacePos = BuildingPos();
    Key = key;
    Map = map;
    Template = game_model::BuildingTemplate::Tem(std::to_string(key));
    mRenderer = ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "Renderer");
    if (mRenderer) {
        mRenderEntity = mRenderer->GetComponent<game_model::Entity>();
        if (!mRenderEntity) mRenderEntity = mRenderer->AddComponent<game_model::Entity>();
    }
    mRendererRoot = ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "RendererRoot");
    IsNewBuilding = true;
    NeedOpenShop = true;
    PlayClip("Idle", true, 0);
    InitCopyArrows();
    InitGrids();
    InitBoxCollider();
    InitTouchSelfEvent();
    if (mGridsRoot) mGridsRoot->SetActive(false);
    RotateValue(rotate);
}

void BuildingUnit::PlayClip(const char* name, bool loop, float fade) {
    if (!mRenderEntity) return;
    mRenderEntity->PlayAnimation(name, loop ? engine::WrapMode::Loop : engine::WrapMode::Once, fade,
                                 kClipThreshold);
}

// A prefab without a "CopyTip" child leaves mHasArrows false, and ShowCopyArrows then does
// nothing. A single missing arrow leaves a null slot, which the loops over the arrows skip.
void BuildingUnit::InitCopyArrows() {
    engine::GameObject* tip =
        ToolUtils::FindGameObjectByNameInAllChildren(&GetGameObject(), "CopyTip");
    if (tip == nullptr) return;
    tip->SetActive(true);
    mHasArrows = true;
    mCopyArrows[0] = AddDragObjectToArrows(tip, "tipLeft", BuildingMap::Left);
    mCopyArrows[1] = AddDragObjectToArrows(tip, "tipDown", BuildingMap::Down);
    mCopyArrows[2] = AddDragObjectToArrows(tip, "tipRight", BuildingMap::Right);
    mCopyArrows[3] = AddDragObjectToArrows(tip, "tipUp", BuildingMap::Up);
    // The boxes are remembered as they were before any pull, because OnUpdateBoxCollider starts
    // from them each time. Bounds hold half sizes, hence the 0.5.
    for (size_t i = 0; i < 4; ++i)
        if (mCopyArrows[i])
            if (auto* bc = mCopyArrows[i]->GetGameObject().GetComponent<engine::BoxCollider>())
                mCopyArrowBounds[i] = {bc->Center.Get(), bc->Size.Get() * 0.5f};
}

// The arrow reports touches but does not follow the finger. Its tag carries the direction bit that
// ShowCopyArrows tests and that the callback receives. It stays hidden until it is asked for.
DragObject* BuildingUnit::AddDragObjectToArrows(engine::GameObject* root, const char* arrowsName,
                                                int tag) {
    engine::GameObject* arrow = ToolUtils::FindGameObjectByName(root, arrowsName);
    if (arrow == nullptr) return nullptr;
    if (arrow->GetComponent<engine::Collider>() == nullptr)
        arrow->AddComponent<engine::BoxCollider>();
    auto* d = arrow->AddComponent<DragObject>();
    d->CanDragMove = false;
    d->TouchEffectPositionBy = Vec3(0);
    d->TouchEffectRotationBy = Vec3(0);
    d->TouchEffectScaleBy = Vec3(0.3f);
    d->TouchIncreaseZorder = 0;
    d->Tag = tag;
    d->OnTouchBegin.Add([this](DragObject* s) { return OnTouchArrowsBegin(s); }, this);
    d->OnTouchEnd.Add([this](DragObject* s) { return OnTouchArrowsEnd(s); }, this);
    d->OnMoving.Add([this](DragObject* s, engine::Vec2) { return OnArrowsMoving(s); }, this);
    arrow->SetActive(false);
    return d;
}

void BuildingUnit::InitGrids() {
    engine::GameObject* root = engine::GameObject::Create("Grids Root");
    ToolUtils::AddChild(&GetGameObject(), root, true);
    mGridsRoot = root;
    mGrids.clear();
    // One marker per cell, in the order of the region's list, since SetRotate pairs the two by
    // index. All start at (0,0) and are spread out by the first SetRotate.
    if (Template != nullptr)
        for (size_t i = 0; i < BuildingTemplateEx::GetGridRegion(*Template).GridsPos.size(); ++i)
            mGrids.push_back(
                {BuildingPos(0, 0), engine::Ref<engine::GameObject>(
                                        ToolUtils::InstantiatePrefab(kGridTemplate, root, true))});
    root->GetTransform().SetLocalPosition(Vec3(0, 0.015f, 0));
}

void BuildingUnit::InitBoxCollider() {
    mUnitBoxCollider = GetGameObject().GetComponent<engine::BoxCollider>();
    if (!mUnitBoxCollider) mUnitBoxCollider = GetGameObject().AddComponent<engine::BoxCollider>();
}

void BuildingUnit::InitTouchSelfEvent() {
    auto* w = GetGameObject().AddComponent<WudgeEventDelegate>();
    w->OnTouchBegin.Add(
        [this](WudgeEventDelegate*) {
            mIsMoved = false;
            mTouchTime = engine::Time::TimeSinceStart();
            UiServices::PlaySoundEffect("Common:Click001");
        },
        this);
    w->OnMoving.Add([this](WudgeEventDelegate*) { mIsMoved = true; }, this);
    // A tap is a touch that ends in under kTapSeconds without any move; a drag or a long press
    // plays no clip.
    w->OnTouchEnd.Add(
        [this](WudgeEventDelegate*) {
            if (!mIsMoved && NeedTouchEffect &&
                engine::Time::TimeSinceStart() - mTouchTime < kTapSeconds)
                Touch();
        },
        this);
    NeedTouchEffect = true;
}

// The sign is dropped, so 5 and -1 both become 1. This is the way to turn a unit for good, as it
// stores the turn and marks the unit dirty, which SetRotate does not.
void BuildingUnit::RotateValue(int value) {
    // |value| mod 4, without overflow for the smallest int.
    mRotateValue = int(std::llabs((long long)value) % 4);
    SetRotate(mRotateValue);
    Dirty();
}

// Each quarter turn maps (x, z) to (m - z, x), where m is the largest coordinate on either axis,
// so cells that start at zero or above stay there. For cells (0,0) and (1,0), m is 1 and one turn
// gives (1,0) and (1,1).
void BuildingUnit::RototeGrids(int r) {
    for (int n = 0; n < r; ++n) {
        int m = 0;
        for (const auto& g : mGrids) m = std::max({m, g.Pos.X, g.Pos.Z});
        for (auto& g : mGrids) g.Pos = BuildingPos(m - g.Pos.Z, g.Pos.X);
    }
}

void BuildingUnit::ResetGridsPos() {
    const float u = UnitSize();
    for (const auto& g : mGrids)
        if (g.GridObject)
            g.GridObject->GetTransform().SetLocalPosition(
                Vec3(u * float(g.Pos.X), 0, u * float(g.Pos.Z)));
}

// Starts again from the unturned cells each time, so r is the full turn and not an addition to the
// last one. Besides the markers it renews the footprint bounds, which SetPos and RefreshCollider
// read.
void BuildingUnit::SetRotate(int r) {
    if (Template != nullptr) {
        const auto& cells = BuildingTemplateEx::GetGridRegion(*Template).GridsPos;
        for (size_t i = 0; i < mGrids.size() && i < cells.size(); ++i) mGrids[i].Pos = cells[i];
    }
    RototeGrids(r);
    ResetGridsPos();
    int minX = INT_MAX, minZ = INT_MAX, maxX = INT_MIN, maxZ = INT_MIN;
    for (const auto& g : mGrids) {
        minX = std::min(minX, g.Pos.X);
        minZ = std::min(minZ, g.Pos.Z);
        maxX = std::max(maxX, g.Pos.X);
        maxZ = std::max(maxZ, g.Pos.Z);
    }
    if (mGrids.empty()) minX = minZ = 0, maxX = maxZ = -1;
    mMinUnitBoundPos = {minX, minZ};
    // The maximum is exclusive. Cells (1,0) and (1,1) give a minimum of (1,0) and a maximum of
    // (2,2), so with a cell size of 1 the model is centred at x 1.5, z 1.
    mMaxUnitBoundPos = {maxX + 1, maxZ + 1};
    const float u = UnitSize();
    const float cx = u * float(minX) + (u * float(maxX + 1) - u * float(minX)) / 2;
    const float cz = u * float(minZ) + (u * float(maxZ + 1) - u * float(minZ)) / 2;
    if (!mRendererRoot) return;
    engine::Transform& t = mRendererRoot->GetTransform();
    // The first turn is applied at once, so a new unit appears already turned; later ones glide
    // over 0.3 seconds.
    if (mIsFirstRun) {
        mIsFirstRun = false;
        t.SetLocalPosition(Vec3(cx, 0, cz));
        t.SetLocalRotation(engine::math::Euler(0, -90.0f * float(r), 0));
        return;
    }
    engine::Tweens::Kill(&t);
    engine::Tweens::LocalMove(t, Vec3(cx, 0, cz), 0.3f).SetEase(engine::Ease::Linear);
    engine::Tweens::LocalRotateQuaternion(t, engine::math::Euler(0, -90.0f * float(r), 0), 0.3f)
        .SetEase(engine::Ease::Linear);
}

// An unchanged cell returns early, so a drag within one cell neither restarts the glide nor causes
// a refresh.
BuildingUnit::BuildingPos BuildingUnit::SetPos(BuildingPos pos, bool rightNow) {
    if (pos == mMapPos) return pos;
    mMapPos = pos;
    engine::Transform& t = GetTransform();
    // A glide still running would go on pulling the unit towards its former cell.
    engine::Tweens::Kill(&t);
    const Vec3 p = Map ? Map->CalcLocalPosByMapPos(pos) : Vec3(0);
    if (rightNow)
        t.SetLocalPosition(p);
    else
        engine::Tweens::LocalMove(t, p, 0.1f).SetEase(engine::Ease::Linear);
    Dirty();
    return pos;
}

// Picks the cell under a point and clamps it so that the whole turned footprint stays on the map.
// With 10 cells along x and a footprint from 1 to 3, x may run from -1 to 7, which covers cells 0
// and 1 up to cells 8 and 9. Without a map the unit stays where it is.
BuildingUnit::BuildingPos BuildingUnit::SetPos(const Vec3& localPos, bool rightNow) {
    if (!Map) return mMapPos;
    BuildingPos cell = Map->CalcMapPosByLocalPos(localPos);
    // Written out because std::clamp is undefined when lo exceeds hi, which happens when the
    // footprint is wider than the map.
    const auto clampAxis = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    cell.X = clampAxis(cell.X, -mMinUnitBoundPos.X, Map->XAxisUnitNumber - mMaxUnitBoundPos.X);
    cell.Z = clampAxis(cell.Z, -mMinUnitBoundPos.Z, Map->ZAxisUnitNumber - mMaxUnitBoundPos.Z);
    return SetPos(cell, rightNow);
}

// For example "1001_3_5_2": key, x, z and quarter turns, in the order PaserPosAndRotateInMap reads
// them.
std::string BuildingUnit::GetArchivesStr() const {
    return std::to_string(Key) + "_" + std::to_string(mMapPos.X) + "_" + std::to_string(mMapPos.Z) +
           "_" + std::to_string(mRotateValue);
}

// The outputs are written only after every field used has been read, so a false return leaves the
// caller's values alone. A record of three fields, such as "1001_3_5", has turn 0. The turn is not
// reduced to 0 to 3 here; RotateValue does that.
bool BuildingUnit::PaserPosAndRotateInMap(std::string_view archives, BuildingPos& pos,
                                          int& rotateValue, int& key) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t cut = archives.find('_');
        parts.push_back(archives.substr(0, cut));
        if (cut == std::string_view::npos) break;
        archives.remove_prefix(cut + 1);
    }
    int k = 0, x = 0, z = 0, r = 0;
    if (parts.size() < 3 || !ParseInt(parts[0], k) || !ParseInt(parts[1], x) ||
        !ParseInt(parts[2], z))
        return false;
    if (parts.size() == 4 && !ParseInt(parts[3], r)) return false;
    key = k;
    pos = {x, z};
    rotateValue = parts.size() == 4 ? r : 0;
    return true;
}

// The direction is a set of bits, so several arrows can show at once, and those not asked for are
// hidden. The callback replaces the former one.
void BuildingUnit::ShowCopyArrows(int direction, OnSelectDirection callBack) {
    if (!mHasArrows) return;
    OnSelected = std::move(callBack);
    for (auto& a : mCopyArrows) {
        if (!a) continue;
        engine::GameObject& go = a->GetGameObject();
        const bool on = (direction & a->Tag) != 0;
        go.SetActive(on);
        if (!on) continue;
        engine::Transform& t = go.GetTransform();
        t.SetLocalScale(Vec3(0));
        // Ends a growth left from an earlier call before the new one starts from zero.
        engine::Tweens::Kill(&t);
        engine::Tweens::Scale(t, Vec3(1), 0.3f).SetEase(engine::Ease::OutBack);
    }
}

void BuildingUnit::HideCopyArrows() {
    for (auto& a : mCopyArrows)
        if (a) a->GetGameObject().SetActive(false);
}

bool BuildingUnit::OnTouchArrowsBegin(DragObject* sender) {
    // An arrow can be touched while it is still growing, so its start scale is given as full size.
    sender->SetStartScale(Vec3(1));
    mIsMoved = false;
    return false;
}

// The first move turns the touch into a drag, so OnTouchArrowsEnd will not count it as a choice.
bool BuildingUnit::OnArrowsMoving(DragObject* sender) {
    if (!mIsMoved) {
        mIsMoved = true;
        sender->GoBack(true);
    }
    return false;
}

bool BuildingUnit::OnTouchArrowsEnd(DragObject* sender) {
    if (mIsMoved) return false;
    const int tag = sender->Tag;
    // Called through a copy, because the callback may call ShowCopyArrows again and replace
    // OnSelected while it is still running.
    const OnSelectDirection cb = OnSelected;
    HideCopyArrows();
    if (cb) cb(tag);
    return true;
}

// Ignored while the clip is already playing. The former completion handler is removed first, so
// that one handler at most is waiting to bring back "Idle".
void BuildingUnit::Touch() {
    if (!mRenderEntity || mRenderEntity->IsPlaying("Special")) return;
    mRenderEntity->OnAnimationCompleted.Remove(mAniToken);
    mAniToken = mRenderEntity->OnAnimationCompleted.Add([this] { OnRendererAniCompleted(); }, this);
    PlayClip("Special", false, kCrossFade);
}

void BuildingUnit::OnRendererAniCompleted() {
    engine::Log::Info("Ani Completed!");
    PlayClip("Idle", true, 0);
    if (mRenderEntity) mRenderEntity->OnAnimationCompleted.Remove(mAniToken);
    mAniToken = 0;
}

// Brings the unit into line with mState. Markers and collider are renewed on each call, but the
// "Put" and "Take" clips start only when mLastState shows a change. As mLastState begins as
// Placed, a unit that is placed before its first refresh plays no "Put".
void BuildingUnit::Refresh() {
    DirtyObject::Refresh();
    if (mState == CurState::Placed) {
        if (mGridsRoot) mGridsRoot->SetActive(false);
        if (mLastState != CurState::Placed) {
            mLastState = CurState::Placed;
            if (mRenderEntity) {
                mRenderEntity->OnAnimationCompleted.Remove(mAniToken);
                mAniToken = 0;
                if (!mRenderEntity->IsPlaying("Put")) {
                    mAniToken = mRenderEntity->OnAnimationCompleted.Add(
                        [this] { OnRendererAniCompleted(); }, this);
                    PlayClip("Put", false, kCrossFade);
                }
            }
        }
        // Ends the pull towards the camera; RefreshCollider below then sets the box back to its
        // plain shape.
        CancelInvoke("OnUpdateBoxCollider");
    } else {
        if (mGridsRoot) mGridsRoot->SetActive(true);
        for (const auto& g : mGrids) {
            if (!g.GridObject || !Map) continue;
            // Cells beyond the map's edge read as blocked, so a copy there shows red.
            const long long x = (long long)mMapPos.X + g.Pos.X, z = (long long)mMapPos.Z + g.Pos.Z;
            // A unit with no cell yet holds INT_MAX, so the sums are made in 64 bits, and a result
            // that does not fit an int counts as blocked.
            const bool inside = x >= INT_MIN && x <= INT_MAX && z >= INT_MIN && z <= INT_MAX;
            const int n = inside ? Map->GetGridObstacleNum(int(x), int(z)) : 1;
            const engine::Color want = n == 0 ? kFreeColour : kBlockedColour;
            auto* r = g.GridObject->GetComponentInChildren<engine::Renderer>(true);
            engine::Material* m = r != nullptr ? r->GetMaterial() : nullptr;
            if (m == nullptr) continue;
            const engine::Color c = m->Color();
            const float d = (c.r - want.r) * (c.r - want.r) + (c.g - want.g) * (c.g - want.g) +
                            (c.b - want.b) * (c.b - want.b) + (c.a - want.a) * (c.a - want.a);
            // Writes to the material only when the colour really differs, as this runs for each
            // marker on every refresh.
            if (d >= 1e-10f) m->SetColor(want);
        }
        if (mLastState != CurState::PickUp) {
            if (mRenderEntity) {
                // Otherwise a handler waiting on "Special" or "Put" could fire after the unit is
                // lifted and switch it to "Idle".
                mRenderEntity->OnAnimationCompleted.Remove(mAniToken);
                mAniToken = 0;
            }
            PlayClip("Take", false, kCrossFade);
            mLastState = CurState::PickUp;
        }
        // Refreshes during a drag keep the timer already running; starting it anew each time could
        // put off the pull again and again.
        if (!IsInvoking("OnUpdateBoxCollider"))
            InvokeRepeating("OnUpdateBoxCollider", kBoxPullSeconds, kBoxPullSeconds);
    }
    RefreshCollider();
}

void BuildingUnit::RefreshCollider() {
    if (!mUnitBoxCollider) return;
    const float u = UnitSize();
    float h = 0.1f;
    if (mRenderer)
        if (auto* r = mRenderer->GetComponentInChildren<engine::Renderer>(true))
            h = std::max(0.1f, r->Bounds().extents.y * 2);
    if (mState == CurState::PickUp) h += 1;
    const float minX = u * float(mMinUnitBoundPos.X), minZ = u * float(mMinUnitBoundPos.Z);
    const float w = u * float(mMaxUnitBoundPos.X) - minX;
    const float d = u * float(mMaxUnitBoundPos.Z) - minZ;
    const Vec3 centre(minX + w / 2, h / 2, minZ + d / 2), size(w, h, d);
    mUnitBoxCollider->Center = centre;
    mUnitBoxCollider->Size = size;
    // Kept as the unpulled shape from which each pull starts.
    mUnitBounds = {centre, size * 0.5f};
    if (!mObstacle) mObstacle = GetGameObject().AddComponent<engine::NavMeshObstacle>();
    // The obstacle follows every turn: a turned building covers other cells.
    if (mObstacle) {
        mObstacle->Center = centre;
        mObstacle->Size = size;
    }
}

void BuildingUnit::OnUpdateBoxCollider() {
    // The pull is counted in cells: in world units it would bring a box of this yard's
    // small cells right up to the editor's camera and cover the screen with it.
    const float u = UnitSize();
    // Works from the saved bounds and not from the collider's present box, otherwise each call
    // would bring it further forward.
    if (mUnitBoxCollider) BoxColliderToCamera(*mUnitBoxCollider, mUnitBounds, kUnitPull * u);
    for (size_t i = 0; i < 4; ++i) {
        DragObject* a = mCopyArrows[i].Get();
        if (a == nullptr || !a->GetGameObject().ActiveSelf()) continue;
        if (auto* bc = a->GetGameObject().GetComponent<engine::BoxCollider>())
            BoxColliderToCamera(*bc, mCopyArrowBounds[i], kArrowPull * u);
    }
}

// Moves two opposite corners of the box towards the camera and spans a new box between them. The
// step is taken in world space, so the distance does not depend on the object's own scale: a
// corner 20 units from the eye with closeDis 4 ends up 16 away.
void BuildingUnit::BoxColliderToCamera(engine::BoxCollider& bc, const engine::Bounds& orginBound,
                                       float closeDis) {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr) return;
    const engine::Transform& t = bc.GetTransform();
    const Vec3 eye = cam->GetTransform().Position();
    auto pull = [&](const Vec3& local) {
        Vec3 w = t.TransformPoint(local);
        const Vec3 to = eye - w;
        const float len = glm::length(to);
        // A corner at the eye itself has no direction to move in, and dividing by its length would
        // give invalid numbers.
        if (len > 1e-6f) w += to / len * closeDis;
        return t.InverseTransformPoint(w);
    };
    const Vec3 a = pull(orginBound.center + orginBound.extents);
    const Vec3 b = pull(orginBound.center - orginBound.extents);
    bc.Center = (a + b) * 0.5f;
    bc.Size = a - b;
}
