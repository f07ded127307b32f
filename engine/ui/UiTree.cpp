/*
 * Walks the interface depth-first, carrying a UiNode down by value. Each object copies its
 * parent's node, adjusts the copy, shows it to the callback and passes it to its children. What a
 * group or mask changes therefore reaches its own subtree and not its siblings.
 */
#include "engine/ui/UiTree.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

void Visit(Transform& transform, const UiNode& parent, bool isRoot, const std::function<bool(const UiNode&)>& visit) {
    GameObject* object = transform.gameObject();
    if (!object->activeInHierarchy() || object->IsDestroyed()) return;
    UiNode node = parent;
    node.object = object;
    if (!isRoot) node.layout = RectTransform::Place(parent.layout, object->GetComponent<RectTransform>(), transform);
    if (auto* group = object->GetComponent<CanvasGroup>(); group && group->enabled()) {
        node.alpha *= group->alpha;
        node.blocksRaycasts &= group->blocksRaycasts;
        node.interactable &= group->interactable;
    }
    if (!visit(node)) return;
    // A mask clips the children, not itself.
    if (auto* mask = object->GetComponent<RectMask2D>(); mask && mask->enabled()) {
        // The first mask on a path has no earlier clip to cut, since node.clip means nothing until
        // clipped is set, so its rectangle is taken whole.
        node.clip = node.clipped ? node.clip.Intersect(node.layout.rect) : node.layout.rect;
        node.clipped = true;
    }
    for (Transform* child : transform.children()) Visit(*child, node, false, visit);
}

}  // namespace

void WalkUi(const std::function<bool(const UiNode&)>& visit) {
    for (Canvas* canvas : Canvas::RootCanvasesInOrder()) {
        UiNode root;
        root.layout = canvas->RootLayout();
        Visit(*canvas->transform(), root, true, visit);
    }
}

}  // namespace engine
