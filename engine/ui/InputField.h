#pragma once
// A one-line text field. Pressing it takes the focus (the event system's selection) and asks
// the input system for typed text; typing appends, backspace removes the last character,
// Return or pressing elsewhere ends the edit. Passwords show one '*' per character. The
// field writes what it shows into its text component and shows the placeholder while empty.

#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;

class InputField final : public Selectable, public ISelectHandler, public IDeselectHandler {
    TESSVALE_COMPONENT(InputField)
public:
    enum class ContentType { Standard = 0, Password = 1, EmailAddress = 2, IntegerNumber = 3 };

    std::string text;
    int characterLimit = 0;  // 0: none; counts characters, not bytes
    ContentType contentType = ContentType::Standard;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    float caretBlinkRate = 0.85f;  // blinks per second

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    void Reflect(FieldVisitor& v) override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    bool isFocused() const { return focused_; }
    // Sets the text (cut to the limit); raises onValueChanged when it changes.
    void SetText(std::string value);
    // Applies typed input: characters, "\b" (backspace), "\n" (ends the edit).
    void ProcessTyping(const std::string& typed);
    void ActivateInputField();
    void DeactivateInputField();
    // What the text component shows: the text, or '*' per character for passwords.
    std::string DisplayText() const;

    void OnSelect() override;
    void OnDeselect() override;

private:
    bool Accepts(char32_t c) const;
    void RefreshText();

    bool focused_ = false;
    float blinkTime_ = 0.0f;
};

}  // namespace engine
