#pragma once
// Internal glue of touch routing, shared by the routing core and the camera-dependent part.
#include <vector>

#include "engine/ui/UICamera.h"

namespace engine::UICameraState {

int CurrentTouchId();
// The current touch's movement this frame, in screen pixels (zero outside notifications).
Vec2 CurrentDelta();
std::vector<UICamera*>& Cameras();
// Every hit of the ray into `out` (cleared first).
void CastAll(const Ray& ray, float maxDistance, uint32_t mask, std::vector<UIHit>& out);
// Drops hidden hits and picks the winner: highest widget depth (UI) or nearest (World).
bool PickBest(std::vector<UIHit>& hits, bool byDepth, UIHit& out);
// Without event cameras: a ray straight into the screen through the custom ray cast.
bool ScreenRaycast(Vec2 pos, UIHit& hit, Camera** camera);
using CameraRaycastFn = bool (*)(Vec2, UIHit&, Camera**);
void SetCameraRaycast(CameraRaycastFn fn);

}  // namespace engine::UICameraState
