#pragma once
// Elements a finger operates (buttons, input fields): interactable or not (also through the
// canvas groups above), and a look per state by tinting the target graphic's colour.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // none: the Graphic on the same object
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Interactable itself and under interactable canvas groups.
    bool IsInteractable() const;
    bool isPressed() const { return pressCount_ > 0; }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;

protected:
    // Applies the look of the current state to the target graphic.
    void UpdateLook();

private:
    int pressCount_ = 0;  // fingers holding it down
};

}  // namespace engine
