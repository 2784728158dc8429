#pragma once
// The effects module's public face: particle systems, stored effects by name, and vector
// lines.
#include "engine/fx/Billboards.h"
#include "engine/fx/ParticleEffects.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/ParticleTypes.h"
#include "engine/fx/VectorLine.h"
