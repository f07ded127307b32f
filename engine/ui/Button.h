#pragma once
// A button: a click (down and up over it without a drag, while interactable) raises onClick
// and runs the operations bound in its scene entry, in order:
//
//   { "type": "Button", "onClick": [
//       { "target": "GameController", "component": "GameController",
//         "operation": "StartGame_OnClick" },
//       { "target": "Menu", "component": "LevelMenu", "operation": "LoadLevel", "argument": "3" } ] }
//
// "target" is an object path inside the file (empty: the button's own object); the component
// (the first of that type on the target) and its operation (see OperationRegistry) are looked
// up at the click, so a missing one is logged and the rest still run.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

struct ButtonBinding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    std::string argument;

    void Reflect(FieldVisitor& v);
};

class Button final : public Selectable, public IPointerClickHandler {
    TESSVALE_COMPONENT(Button)
public:
    std::vector<ButtonBinding> bindings;  // "onClick" in scene files
    Event<> onClick;

    void Reflect(FieldVisitor& v) override;
    void OnPointerClick(const PointerEventData& event) override;
    // What a click does (also for keyboard or code): onClick, then the bindings.
    void Press();
};

}  // namespace engine
