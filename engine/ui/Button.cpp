/*
 * Turns a click into the onClick event and then into the operations bound as data. Pointer clicks
 * must pass the active and interactable checks, while a direct Press skips them.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/OperationRegistry.h"

namespace engine {

void ButtonBinding::Reflect(FieldVisitor& v) {
    v("target", target);
    v("component", component);
    v("operation", operation);
    v("argument", argument);
}

void Button::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("onClick", bindings);
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) Press();
}

void Button::Press() {
    onClick.Invoke();
    const std::string context = "Button '" + name() + "'";
    // Iterates over a copy, since an operation may change bindings during the loop. Changes made
    // by onClick listeners still count, because the copy is taken after them.
    for (const ButtonBinding& binding : std::vector<ButtonBinding>(bindings)) {
        // A binding without a target acts on the button's own object.
        GameObject* target = binding.target ? binding.target.Get() : gameObject();
        Component* component = nullptr;
        if (target)
            for (const auto& c : target->components())
                if (!c->IsDestroyed() && binding.component == c->TypeName()) {
                    component = c.get();
                    break;
                }
        if (!component) {
            Log::Error("{}: no {} on '{}' for '{}'", context, binding.component,
                       target ? target->name() : "(missing object)", binding.operation);
            // Only this binding is skipped; later ones still run.
            continue;
        }
        OperationRegistry::Get().Invoke(*component, binding.operation, binding.argument, context);
    }
}

}  // namespace engine
