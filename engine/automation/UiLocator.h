#pragma once
// Finds scene objects by path and works out where a finger must land to operate an
// interface element the way a player would: the element must be active, drawn (not faded
// out), on screen, interactable and not covered by another element at that point.

#include <string>
#include <string_view>

#include "engine/core/math/Vector2.h"

namespace engine {

class GameObject;

// The object at `path` ("Canvas/PausePanel/Retry": a root's name, then child names),
// active or not; one active in the hierarchy wins over an inactive namesake. Null when none.
GameObject* FindObjectByPath(std::string_view path);

// The path of `object` from its root, for messages.
std::string PathOf(const GameObject& object);

struct TapTarget {
    bool ok = false;
    Vector2 point;       // screen pixels, origin bottom left
    std::string reason;  // why it cannot be tapped
};

// Where a tap on the element at `path` lands, or why it cannot.
TapTarget LocateTapTarget(std::string_view path);

// The text an element shows: its Text's, or its input field's; null when it has neither.
const std::string* ShownText(const GameObject& object);

}  // namespace engine
