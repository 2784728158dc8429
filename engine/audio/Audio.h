#pragma once
// The audio module's public face: clips synthesised from text, sources, the listener and the
// output device.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
