#pragma once
// The clip player module's public face: clips, curves, clip events and the player.
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
