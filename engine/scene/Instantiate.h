#pragma once
// Making objects from templates and from live objects.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/scene/Template.h"

namespace engine {

// A template's root object, named "<name>(Clone)", under `parent` (or at the root of the
// active scene); the root's stored transform becomes its local pose. Null on a data fault,
// and then nothing was built.
GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
// The stored template at a resource path; null when it is missing or invalid.
GameObject* Instantiate(std::string_view templatePath, Transform* parent = nullptr);

// As the widget kit adds a child: identity local position and rotation, scale 1, and
// with `takeParentLayer` the parent's layer on the whole new tree.
GameObject* InstantiateChild(const Template& tmpl, Transform* parent, bool takeParentLayer = false);
GameObject* InstantiateChild(std::string_view templatePath, Transform* parent,
                             bool takeParentLayer = false);

// A clone of a live object. Under `parent` it keeps the original's local pose, at the
// root its world pose. Objects built from data are rebuilt from their data, so settings
// changed at run time are not copied (names, active flags, layers, tags and poses are).
// Other objects are copied as hierarchy, names, transforms, flags, layers and tags, with
// their components added by type with default settings (and a warning).
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace engine
