#pragma once
// One walk over the interface for drawing and for touches: every root canvas in sort order,
// each object depth-first in drawing order (parents before children, siblings in order),
// with its rectangle and what the canvas groups and masks above it say.

#include <functional>

#include "engine/ui/RectTransform.h"

namespace engine {

class GameObject;

struct UiNode {
    GameObject* object = nullptr;
    RectLayout layout;
    float alpha = 1.0f;          // canvas groups' alphas multiplied
    bool blocksRaycasts = true;  // no group above turns touches off
    bool interactable = true;    // no group above makes it non-interactable
    bool clipped = false;        // a mask above clips it to `clip`
    ScreenRect clip;
};

// Visits active objects under enabled root canvases. Returning false from `visit` skips
// the object's children.
void WalkUi(const std::function<bool(const UiNode&)>& visit);

}  // namespace engine
