#include "engine/ui/Graphic.h"

namespace engine {

void Graphic::Reflect(FieldVisitor& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
}

void Text::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v("text", text);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("wrap", wrap);
}

void Image::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v("sprite", sprite);
}

void CanvasGroup::Reflect(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
}

float GroupAlpha(const GameObject* object) {
    float alpha = 1.0f;
    for (Transform* t = object->transform(); t; t = t->parent())
        if (auto* group = t->gameObject()->GetComponent<CanvasGroup>(); group && group->enabled()) alpha *= group->alpha;
    return alpha;
}

bool GroupsAllowInput(const GameObject* object) {
    for (Transform* t = object->transform(); t; t = t->parent()) {
        auto* group = t->gameObject()->GetComponent<CanvasGroup>();
        if (group && group->enabled() && (!group->interactable || !group->blocksRaycasts)) return false;
    }
    return true;
}

}  // namespace engine
