#pragma once
// The bindings screen (from the settings screen): one row per action showing its keys and
// gamepad button. Tapping a row (Listen("BladeDown")) waits for the next key or gamepad button
// and binds it; a code another action has is swapped with this action's old one, and the
// game's own keys are refused, each with a line saying so. ResetBindings() puts the default
// keys back. Every change is stored at once and read by the controls everywhere.

#include <optional>
#include <string>

#include "dozer/ControlBindings.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"

class BindingsPanel final : public engine::Behaviour {
    TESSVALE_COMPONENT(BindingsPanel)
public:
    // Scene settings: the object whose children are the rows, each named after its action
    // ("DriveForward") with a "Label" text; the message line and the other labels.
    engine::Ref<engine::GameObject> rows;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> defaultsText;
    engine::Ref<engine::Text> backText;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Waits for a key for the named action; the same row again stops waiting.
    void Listen(const std::string& actionName);
    void ResetBindings();
    // Binds `code` to the action being listened for (what a key press does).
    void Take(engine::KeyCode code);

    std::optional<ControlAction> listening() const { return listening_; }

private:
    void ShowValues();
    void SetMessage(std::string message);
    std::optional<ControlAction> listening_;
    std::string message_;
};

// The action's name on screen, in the overlay's language ("Blade down").
std::string ActionLabel(ControlAction action);
