/*
 * Turns an object path into a screen point to tap, or into a reason why no tap can land. The path
 * is resolved against the live scene, then the element is looked up in the interface walk, its
 * visible rectangle is cut out, and a raycast at the centre confirms that the press would reach
 * it. The checks run in that order and the first failure supplies the message.
 */
#include "engine/automation/UiLocator.h"

#include <fmt/format.h>
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTree.h"

namespace engine {

GameObject* FindObjectByPath(std::string_view path) {
    if (!Engine::HasCurrent() || path.empty()) return nullptr;
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    GameObject* inactive = nullptr;
    for (const auto& object : Engine::Current().objects()) {
        if (!object || object->IsDestroyed() || object->transform()->parent() || object->name() != rootName) continue;
        GameObject* found = object.get();
        if (slash != std::string_view::npos) {
            // For "Canvas/Panel/Go" the root must be named "Canvas" and the rest, "Panel/Go", is
            // looked up below it. A miss moves on to the next root, since several may share a
            // name.
            Transform* child = object->transform()->Find(path.substr(slash + 1));
            found = child ? child->gameObject() : nullptr;
        }
        if (!found || found->IsDestroyed()) continue;
        if (found->activeInHierarchy()) return found;
        if (!inactive) inactive = found;
    }
    return inactive;
}

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    // Built from the leaf up: "Go" becomes "/Go", then "Panel/Go", until a transform has no
    // parent.
    for (Transform* t = object.transform()->parent(); t; t = t->parent())
        path.insert(0, 1, '/').insert(0, t->gameObject()->name());
    return path;
}

const std::string* ShownText(const GameObject& object) {
    // The input field is asked first, so an object with both components reports what was typed.
    if (auto* field = object.GetComponent<InputField>()) return &field->text;
    if (auto* text = object.GetComponent<Text>()) return &text->GetText();
    return nullptr;
}

TapTarget LocateTapTarget(std::string_view path) {
    TapTarget out;
    GameObject* object = FindObjectByPath(path);
    if (!object) {
        out.reason = fmt::format("no object '{}'", path);
        return out;
    }
    if (!object->activeInHierarchy()) {
        out.reason = fmt::format("'{}' is hidden (not active)", path);
        return out;
    }
    // The element as the interface walk sees it (groups' alpha and interactable, masks).
    bool drawn = false;
    UiNode node;
    WalkUi([&](const UiNode& n) {
        // The node is copied because the checks below use it after the walk; returning false then
        // ends the walk early.
        if (n.object == object) {
            node = n;
            drawn = true;
        }
        return !drawn;
    });
    if (!drawn) {
        out.reason = fmt::format("'{}' is not on an enabled canvas", path);
        return out;
    }
    if (node.alpha <= 0.01f) {
        out.reason = fmt::format("'{}' is hidden (faded out)", path);
        return out;
    }
    if (!node.interactable || !node.blocksRaycasts) {
        out.reason = fmt::format("'{}' is not interactable (a canvas group turns it off)", path);
        return out;
    }
    if (auto* selectable = object->GetComponent<Selectable>();
        selectable && (!selectable->enabled() || !selectable->IsInteractable())) {
        out.reason = fmt::format("'{}' is not interactable", path);
        return out;
    }
    // The part of its rectangle that shows: inside the screen and any mask above it.
    const Vector2Int screen = CurrentScreenSize();
    // An element spanning x -100..100 keeps 0..100, so the tap goes to x = 50 and not to its own
    // centre at the screen's edge.
    ScreenRect visible = node.layout.rect.Intersect({0.0f, 0.0f, float(screen.x), float(screen.y)});
    if (node.clipped) visible = visible.Intersect(node.clip);
    if (visible.width() <= 0.0f || visible.height() <= 0.0f) {
        const ScreenRect& r = node.layout.rect;
        out.reason = fmt::format("'{}' is off screen (at {:.0f},{:.0f}..{:.0f},{:.0f} on a {}x{} screen)", path, r.xMin,
                                 r.yMin, r.xMax, r.yMax, screen.x, screen.y);
        return out;
    }
    out.point = {(visible.xMin + visible.xMax) * 0.5f, (visible.yMin + visible.yMax) * 0.5f};
    // What a finger there would press: the element itself or one of its children.
    GameObject* hit = EventSystem::Raycast(out.point);
    if (!hit) {
        out.reason =
            fmt::format("'{}' takes no touches (no touch target at {:.0f},{:.0f})", path, out.point.x, out.point.y);
        return out;
    }
    // A label inside a button counts as the button. The point is already filled in when this check
    // fails, so callers must look at ok first.
    if (!hit->transform()->IsChildOf(object->transform())) {
        out.reason =
            fmt::format("'{}' is covered by '{}' at {:.0f},{:.0f}", path, PathOf(*hit), out.point.x, out.point.y);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace engine
