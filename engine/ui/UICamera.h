#pragma once
// Touch routing of the widget kit. A UICamera sits on a Camera; every frame the touches are
// cast as rays through the event cameras (highest depth first), against colliders on the
// layers the camera sees and its event mask. The hit object gets the notices: OnPress,
// OnClick, OnDoubleClick, OnDragStart, OnDrag(delta), OnDragEnd, OnHover, on every component
// (disabled ones too, as the game expects). UI cameras pick the widget of highest depth among
// the hits; World cameras pick the nearest hit.
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"

namespace engine {

class Camera;

enum class UIEventType { UI, World };
enum class UITouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class UIClickNotification { None, Always, BasedOnDelta };

// One finger (or the mouse as finger 0) and what it is doing to which object.
struct MouseOrTouch {
    int id = 0;
    Vec2 pos{0};
    Vec2 lastPos{0};
    Vec2 delta{0};
    Vec2 totalDelta{0};
    Ref<GameObject> pressed;
    Ref<GameObject> dragged;
    Ref<GameObject> current;
    Ref<GameObject> last;
    Ref<GameObject> clicked;  // target of the last click, for double clicks
    Camera* pressedCam = nullptr;
    float pressTime = 0;  // unscaled seconds at the press
    float clickTime = -1000;
    float dragThreshold = 10;  // of the camera that saw the press
    bool touchBegan = false;
    bool pressStarted = false;
    bool dragStarted = false;
    UIClickNotification clickNotification = UIClickNotification::Always;
};

class UICamera;

struct UIHit {
    GameObject* object = nullptr;
    Vec3 point{0};
    float distance = 0;
    UICamera* eventCamera = nullptr;  // the camera whose ray found it
};

class UICamera : public Component {
    ENGINE_COMPONENT(UICamera, Component)
public:
    UIEventType EventType = UIEventType::UI;
    uint32_t EventReceiverMask = 0xffffffffu;
    bool AllowMultiTouch = true;
    // Screen pixels a press must move before it becomes a drag (and stops being a click).
    float DragThreshold = 10;
    // Longest ray; <= 0: the camera's far plane.
    float RangeDistance = -1;

    Camera* GetCamera() const;

    // The touch being notified right now (null outside notifications).
    static MouseOrTouch* CurrentTouch;
    static int CurrentTouchId;
    static Camera* CurrentCamera;
    static Vec2 LastTouchPosition;
    static Vec3 LastHitPoint;
    static Ref<GameObject> HoveredObject;
    static Ref<GameObject> SelectedObject;
    static float DoubleClickTime;  // seconds between two clicks that make a double click
    static constexpr int kNoTouch = -2147483647 - 1;

    // The record of a touch id; created when asked and missing, else null.
    static MouseOrTouch* GetTouch(int id, bool createIfMissing = false);
    static void RemoveTouch(int id);
    static int ActiveTouchCount();

    // Feeds one touch event through routing (the input hook calls this; so can tests).
    static void ProcessTouch(int id, UITouchPhase phase, Vec2 screenPos);
    // Hover for a mouse that moves with no button held.
    static void ProcessHover(Vec2 screenPos);
    // The object under a screen point, through the event cameras.
    static bool Raycast(Vec2 screenPos, UIHit& hit, Camera** camera = nullptr);
    static bool IsOverUI(Vec2 screenPos);

    // Sends a notice by name: the kit's own notices go to the component virtuals, other names
    // through SendMessage, so relays by name reach described methods.
    static void Notify(GameObject* go, std::string_view funcName, const Value& arg = {});

    // Event cameras, highest depth first.
    static std::vector<UICamera*> List();
    // The UI camera that draws a layer (highest depth first), or null.
    static UICamera* FindCameraForLayer(int layer);
    static UICamera* First();

    // Replaces the collider ray cast (hits along the ray in any order).
    using Raycaster =
        std::function<std::vector<UIHit>(const Ray&, float maxDistance, uint32_t layerMask)>;
    static void SetRaycaster(Raycaster r);
    // Forgets touches and the static state (tests, scene changes).
    static void Reset();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<UICamera>& t);
};

}  // namespace engine
