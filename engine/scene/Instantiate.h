#pragma once
#include "engine/core/Fwd.h"
#include "engine/math/Geometry.h"
#include "engine/scene/Fwd.h"

namespace engine {

// Makes a live copy of a template (or of a live object tree). The copy is named after the original
// with "(Clone)" appended. Under a parent, the original's placement is local to the parent, or, with
// worldPositionStays, kept in world space. Null for a null or destroyed original; a document that
// cannot be built logs one error and answers null. Main thread.
GameObject* Instantiate(const Template* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const Template* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);

}  // namespace engine
