#pragma once
// The scene module's public face: data paths, templates, resources by path, instantiation
// and scene loading.
#include "engine/scene/Assets.h"
#include "engine/scene/BuildHooks.h"
#include "engine/scene/DataFile.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
