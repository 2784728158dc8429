/*
 * Routes touches and hover to game objects. PollInput runs as a frame task and feeds ProcessTouch
 * for each finger, or ProcessHover when there is none. ProcessTouch keeps one record per touch id,
 * finds the object under the point with Raycast, and takes the record through press, drag and
 * release, sending notices through Notify. Raycast uses the registered camera cast, which comes
 * back here for CastAll and PickBest. Records, cameras and the current touch are statics without
 * locks, so routing belongs on one thread.
 */
#include "engine/ui/UICamera.h"

#include <limits>
#include "engine/ui/UICameraState.h"

#include <algorithm>

#include "engine/ui/UIKit.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"
#ifdef PUPPY_UI_HAVE_PHYSICS
#include "engine/physics/Physics.h"
#endif
#ifdef PUPPY_UI_HAVE_INPUT
#include "engine/input/Input.h"
#endif

namespace engine {

ENGINE_REGISTER(UICamera)

MouseOrTouch* UICamera::CurrentTouch = nullptr;
int UICamera::CurrentTouchId = UICamera::kNoTouch;
Camera* UICamera::CurrentCamera = nullptr;
Vec2 UICamera::LastTouchPosition{0};
Vec3 UICamera::LastHitPoint{0};
Ref<GameObject> UICamera::HoveredObject;
Ref<GameObject> UICamera::SelectedObject;
float UICamera::DoubleClickTime = 0.35f;

namespace {
// Another file's static initializer fills this slot. As a function-local static it exists on first
// use, whatever the order of initialization.
UICameraState::CameraRaycastFn& CameraRaycast() {
    static UICameraState::CameraRaycastFn fn = nullptr;
    return fn;
}
}  // namespace

namespace UICameraState {
// Holds the enabled cameras in the order they were enabled, without owning them; OnDisable must
// remove a camera before it goes away.
std::vector<UICamera*>& Cameras() {
    static std::vector<UICamera*> list;
    return list;
}
}  // namespace UICameraState
namespace {
// A map keeps a record's address when other ids are inserted, which ProcessTouch needs because it
// holds a reference while notices run.
std::map<int, MouseOrTouch>& Touches() {
    static std::map<int, MouseOrTouch> touches;
    return touches;
}
UICamera::Raycaster& CustomRaycaster() {
    static UICamera::Raycaster r;
    return r;
}

}  // namespace
namespace UICameraState {
void CastAll(const Ray& ray, float maxDistance, uint32_t mask, std::vector<UIHit>& out) {
    // A custom ray cast replaces physics entirely; with neither, the result is empty.
    if (CustomRaycaster()) {
        out = CustomRaycaster()(ray, maxDistance, mask);
        return;
    }
    out.clear();
#ifdef PUPPY_UI_HAVE_PHYSICS
    // Hover casts every frame: the physics hits keep their buffer.
    thread_local std::vector<RaycastHit> hits;
    Physics::RaycastAllNonAlloc(ray, hits, maxDistance, mask);
    for (const RaycastHit& h : hits)
        if (h.collider) out.push_back({&h.collider->GetGameObject(), h.point, h.distance});
#else
    (void)ray, (void)maxDistance, (void)mask;
#endif
}

}  // namespace UICameraState
namespace {
// Depth of the widget that carries the hit collider. A button whose art sits on its
// children ranks by the lowest of them, so its own background decides; a collider with no
// widget at or below it takes the one above it; none: lowest.
int HitDepth(const GameObject& g) {
    if (auto* w = g.GetComponent<UIWidget>()) return w->Depth();
    // With a background at depth 3 and a label at 5 among the children, the button ranks at 3. The
    // largest int stands for no enabled widget found.
    int lowest = std::numeric_limits<int>::max();
    for (const UIWidget* w : g.GetComponentsInChildren<UIWidget>())
        if (w->Enabled()) lowest = std::min(lowest, w->Depth());
    if (lowest != std::numeric_limits<int>::max()) return lowest;
    for (const GameObject* p = g.Parent(); p; p = p->Parent())
        if (auto* w = p->GetComponent<UIWidget>()) return w->Depth();
    return std::numeric_limits<int>::min();
}

// A hit outside its panel's clip area is hidden, so the touch goes to what is visible.
bool VisibleInPanel(const UIHit& h) {
    const UIPanel* p = UIPanel::Find(h.object->GetTransform());
    // Each enclosing panel must show the point, so the next search starts at the parent of the
    // panel's transform. An object outside any panel counts as visible.
    for (; p; p = p->GetTransform().Parent() ? UIPanel::Find(*p->GetTransform().Parent()) : nullptr)
        if (!p->IsVisible(h.point)) return false;
    return true;
}

void DeliverToComponents(GameObject* go, const std::function<void(Component&)>& fn,
                         const char* what) {
    if (!go || !go->Alive()) return;
    // Snapshot by handle: a notice may add or destroy components.
    std::vector<Ref<Component>> comps;
    // Components destroyed by an earlier notice read as null and are skipped; ones added meanwhile
    // do not get this notice.
    for (const auto& c : go->Components()) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.Get()) World::Guard(c, what, [&] { fn(*c); });
}

void PollInput() {
#ifdef PUPPY_UI_HAVE_INPUT
    if (UICameraState::Cameras().empty()) return;
    bool anyTouch = false;
    // By index: a held finger polls every frame, and the list would be a copy.
    for (int i = 0, n = Input::TouchCount(); i < n; ++i) {
        const Touch t = Input::GetTouch(i);
        anyTouch = true;
        UITouchPhase ph = UITouchPhase::Stationary;
        switch (t.phase) {
            case TouchPhase::Began:
                ph = UITouchPhase::Began;
                break;
            case TouchPhase::Moved:
                ph = UITouchPhase::Moved;
                break;
            case TouchPhase::Stationary:
                ph = UITouchPhase::Stationary;
                break;
            case TouchPhase::Ended:
                ph = UITouchPhase::Ended;
                break;
            case TouchPhase::Canceled:
                ph = UITouchPhase::Canceled;
                break;
        }
        UICamera::ProcessTouch(t.fingerId, ph, t.position);
    }
    // Hover is for the mouse alone, so a frame that reports any touch skips it.
    if (!anyTouch) UICamera::ProcessHover(Input::MousePosition());
#endif
}

}  // namespace

void UICamera::Describe(TypeBuilder<UICamera>& t) {
    t.Enum("EventType", &UICamera::EventType,
           {{"UI", UIEventType::UI}, {"World", UIEventType::World}})
        .Setting("EventReceiverMask", &UICamera::EventReceiverMask)
        .Setting("AllowMultiTouch", &UICamera::AllowMultiTouch)
        .Setting("DragThreshold", &UICamera::DragThreshold)
        .Setting("RangeDistance", &UICamera::RangeDistance);
}

void UICamera::OnEnable() {
    InstallUIHooks();
    // The static's initializer runs once, so the frame task is added a single time however many
    // cameras are enabled.
    static const bool task = (AddUIFrameTask(FramePhase::Input, 100, PollInput), true);
    (void)task;
    UICameraState::Cameras().push_back(this);
}

void UICamera::OnDisable() {
    std::erase(UICameraState::Cameras(), this);
}

void UICamera::SetRaycaster(Raycaster r) {
    CustomRaycaster() = std::move(r);
}

// The pointer stays valid until that id is removed or Reset clears the records. A new record has
// no press yet.
MouseOrTouch* UICamera::GetTouch(int id, bool createIfMissing) {
    auto& m = Touches();
    auto it = m.find(id);
    if (it != m.end()) return &it->second;
    if (!createIfMissing) return nullptr;
    MouseOrTouch& t = m[id];
    t.id = id;
    return &t;
}

void UICamera::RemoveTouch(int id) {
    // CurrentTouch is cleared before the erase, or it would point at a destroyed record.
    if (CurrentTouch && CurrentTouch->id == id) CurrentTouch = nullptr;
    Touches().erase(id);
}

// Counts held presses, not records: a record outlives its release.
int UICamera::ActiveTouchCount() {
    int n = 0;
    for (const auto& [id, t] : Touches())
        if (t.pressStarted) ++n;
    return n;
}

// Registered cameras and the custom ray cast are kept, so routing works on without new setup.
void UICamera::Reset() {
    Touches().clear();
    CurrentTouch = nullptr;
    CurrentTouchId = kNoTouch;
    CurrentCamera = nullptr;
    HoveredObject = nullptr;
    SelectedObject = nullptr;
}

namespace UICameraState {
int CurrentTouchId() {
    return UICamera::CurrentTouchId;
}
Vec2 CurrentDelta() {
    return UICamera::CurrentTouch ? UICamera::CurrentTouch->delta : Vec2(0);
}
void SetCameraRaycast(CameraRaycastFn fn) {
    CameraRaycast() = fn;
}
bool PickBest(std::vector<UIHit>& hits, bool byDepth, UIHit& out) {
    // Hidden hits go first, or a clipped widget of high depth could win over a visible one.
    std::erase_if(hits, [](const UIHit& h) {
        return !h.object || !h.object->ActiveInHierarchy() || !VisibleInPanel(h);
    });
    const UIHit* best = nullptr;
    int bestDepth = 0;
    for (const UIHit& h : hits) {
        // World cameras give every hit depth 0, so the distance test decides. Given depth 2 at
        // distance 1 and depth 5 at distance 9, a UI camera picks the second and a World camera
        // the first.
        const int d = byDepth ? HitDepth(*h.object) : 0;
        // The null test must come first: depths can be negative, and the starting bestDepth of 0
        // would reject them. On a full tie the earlier hit stays.
        if (!best || d > bestDepth || (d == bestDepth && h.distance < best->distance)) {
            best = &h;
            bestDepth = d;
        }
    }
    if (!best) return false;
    // This overwrites the whole of out, so a caller sets eventCamera afterwards.
    out = *best;
    return true;
}
}  // namespace UICameraState

bool UICamera::Raycast(Vec2 pos, UIHit& hit, Camera** camera) {
    if (auto fn = CameraRaycast()) return fn(pos, hit, camera);
    return UICameraState::ScreenRaycast(pos, hit, camera);
}

namespace UICameraState {
bool ScreenRaycast(Vec2 pos, UIHit& hit, Camera** camera) {
    // A ray straight into the screen, for custom ray casts without cameras.
    if (!CustomRaycaster()) return false;
    std::vector<UIHit> hits;
    // The ray starts at z = -10000 and runs towards positive z, with screen pixels as its x and y.
    // Hits are ranked by widget depth, as for a UI camera.
    UICameraState::CastAll({Vec3(pos, -1e4f), Vec3(0, 0, 1)}, INFINITY, 0xffffffffu, hits);
    if (!UICameraState::PickBest(hits, true, hit)) return false;
    UICamera::LastHitPoint = hit.point;
    if (camera) *camera = nullptr;
    return true;
}
}  // namespace UICameraState

void UICamera::Notify(GameObject* go, std::string_view name, const Value& arg) {
    if (!go || !go->Alive()) return;
    if (name == "OnPress") {
        // An argument that is missing or not a bool counts as a release.
        const bool down = ValueAs<bool>(arg).value_or(false);
        DeliverToComponents(
            go, [down](Component& c) { c.OnPress(down); }, "OnPress");
    } else if (name == "OnClick") {
        DeliverToComponents(
            go, [](Component& c) { c.OnClick(); }, "OnClick");
    } else if (name == "OnDoubleClick") {
        DeliverToComponents(
            go, [](Component& c) { c.OnDoubleClick(); }, "OnDoubleClick");
    } else if (name == "OnDragStart") {
        DeliverToComponents(
            go, [](Component& c) { c.OnDragStart(); }, "OnDragStart");
    } else if (name == "OnDrag") {
        // The movement comes from the current touch and arg is ignored, so a drag notice sent
        // outside a touch carries zero.
        const Vec2 d = CurrentTouch ? CurrentTouch->delta : Vec2(0);
        DeliverToComponents(
            go, [d](Component& c) { c.OnDrag(d); }, "OnDrag");
    } else if (name == "OnDragEnd") {
        DeliverToComponents(
            go, [](Component& c) { c.OnDragEnd(); }, "OnDragEnd");
    } else if (name == "OnHover") {
        const bool over = ValueAs<bool>(arg).value_or(false);
        DeliverToComponents(
            go, [over](Component& c) { c.OnHover(over); }, "OnHover");
    } else {
        go->SendMessage(name, arg, SendMessageOptions::DontRequireReceiver);
    }
}

void UICamera::ProcessHover(Vec2 pos) {
    // Hover stands still while a press is held, so dragging across other objects sends them no
    // hover notices.
    if (ActiveTouchCount() > 0) return;
    UIHit h;
    GameObject* over = Raycast(pos, h) ? h.object : nullptr;
    if (HoveredObject.Get() == over) return;
    if (GameObject* old = HoveredObject.Get()) Notify(old, "OnHover", false);
    // The old object is told before this assignment and the new one after it, so each sees itself
    // as HoveredObject during its own notice.
    HoveredObject = over;
    if (over) Notify(over, "OnHover", true);
}

void UICamera::ProcessTouch(int id, UITouchPhase phase, Vec2 pos) {
    MouseOrTouch* existing = GetTouch(id);
    if (phase != UITouchPhase::Began && (!existing || !existing->touchBegan)) {
        // Moves and releases of a touch we never saw begin (or that was dropped) are ignored,
        // but a record kept by focus moves still gets its position.
        if (!existing) return;
    }
    if (phase == UITouchPhase::Began) {
        // Another finger while a camera refuses multi-touch: ignore this one entirely.
        bool single = false;
        for (const UICamera* uc : UICameraState::Cameras())
            if (uc->IsActiveAndEnabled() && !uc->AllowMultiTouch) single = true;
        if (single) {
            // With finger 0 held, a new finger 1 returns here with no press recorded, so its later
            // moves and release send no notices either.
            for (const auto& [oid, t] : Touches())
                if (oid != id && t.pressStarted) return;
        }
    }
    MouseOrTouch& t = *GetTouch(id, true);
    // A notice may feed another touch through this method, so the outer touch is remembered and
    // put back at the end.
    MouseOrTouch* prevTouch = CurrentTouch;
    const int prevId = CurrentTouchId;
    CurrentTouch = &t;
    CurrentTouchId = id;
    LastTouchPosition = pos;

    if (phase == UITouchPhase::Began) {
        t.pos = t.lastPos = pos;
        t.delta = t.totalDelta = Vec2(0);
    } else {
        // The delta must be taken before pos is overwritten.
        t.delta = pos - t.pos;
        t.lastPos = t.pos;
        t.pos = pos;
    }
    UIHit hit;
    Camera* cam = nullptr;
    GameObject* under = Raycast(pos, hit, &cam) ? hit.object : nullptr;
    t.last = t.current;
    t.current = under;
    // When no camera reports a hit, for instance after sliding off every object, the camera that
    // saw the press stays current.
    CurrentCamera = cam ? cam : t.pressedCam;

    switch (phase) {
        case UITouchPhase::Began: {
            // A press that begins again without a release first releases the old object, so it is
            // not left held down.
            if (GameObject* old = t.pressed.Get()) Notify(old, "OnPress", false);
            t.touchBegan = true;
            t.pressStarted = true;
            t.dragStarted = false;
            t.pressed = under;
            t.dragged = under;
            t.pressedCam = cam;
            t.dragThreshold = hit.eventCamera ? hit.eventCamera->DragThreshold : 10.0f;
            // Set before the OnPress notice, so a handler can override it: None suppresses the
            // click, and Always keeps it even after a drag.
            t.clickNotification = UIClickNotification::BasedOnDelta;
            t.pressTime = Time::UnscaledTime();
            if (under) {
                // A press on empty space leaves the selection as it was.
                SelectedObject = under;
                Notify(under, "OnPress", true);
            }
            break;
        }
        case UITouchPhase::Moved:
        case UITouchPhase::Stationary: {
            if (t.delta == Vec2(0)) break;
            t.totalDelta += t.delta;
            GameObject* dragged = t.dragged.Get();
            if (!dragged) break;
            if (!t.dragStarted) {
                const float threshold = t.dragThreshold;
                // This measures the net distance from the press, not the path. With a threshold of
                // 10, moves of 6 and 6 the same way give 12 and start a drag, while 6 and back
                // gives 0 and does not.
                if (glm::length(t.totalDelta) > threshold) {
                    t.dragStarted = true;
                    if (t.clickNotification == UIClickNotification::BasedOnDelta)
                        t.clickNotification = UIClickNotification::None;
                    Notify(dragged, "OnDragStart");
                }
            }
            // The move that starts a drag also sends OnDrag, with that move's delta alone: 6 in
            // the example, not 12. The handle is read again because OnDragStart may destroy or
            // replace the object.
            if (t.dragStarted && t.dragged.Get()) Notify(t.dragged.Get(), "OnDrag");
            break;
        }
        case UITouchPhase::Ended:
        case UITouchPhase::Canceled: {
            // On release the order is OnDragEnd, OnPress(false), OnClick, then OnDoubleClick.
            if (t.dragStarted && t.dragged.Get()) Notify(t.dragged.Get(), "OnDragEnd");
            GameObject* pressed = t.pressed.Get();
            if (pressed) Notify(pressed, "OnPress", false);
            // A click needs a true end, not a cancel, over the object that was pressed. The handle
            // is read again because the release notice may have destroyed it.
            if (phase == UITouchPhase::Ended && pressed &&
                t.clickNotification != UIClickNotification::None && t.pressed.Get() &&
                t.current.Get() == t.pressed.Get()) {
                // Releases at 1.00 and 1.30 are 0.30 apart, below the default 0.35, and make a
                // double click. A third at 1.50 is compared with -1000 and is a plain click.
                const float now = Time::UnscaledTime();
                Notify(pressed, "OnClick");
                // Only two clicks on the same object make a double click.
                if (now - t.clickTime < DoubleClickTime && t.clicked.Get() == pressed) {
                    Notify(pressed, "OnDoubleClick");
                    t.clickTime = -1000;  // a third click starts over
                } else {
                    t.clickTime = now;
                }
                t.clicked = pressed;
            }
            // The record itself stays in the map, since clickTime and clicked must last until the
            // next press of this id.
            t.pressed = nullptr;
            t.dragged = nullptr;
            t.touchBegan = false;
            t.pressStarted = false;
            t.dragStarted = false;
            break;
        }
    }
    CurrentTouch = prevTouch == &t ? nullptr : prevTouch;
    CurrentTouchId = prevTouch ? prevId : kNoTouch;
}

}  // namespace engine
