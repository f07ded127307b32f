/*
 * Runs a text field whose focus follows the event system's selection. Being selected or deselected
 * activates or deactivates the field, and calling those methods directly updates the selection in
 * turn. While focused, Update hands the frame's typed string to ProcessTyping, which edits the
 * text and raises the change event. RefreshText then carries the text, caret and placeholder state
 * over to the linked components.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/Font.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) out += EncodeUtf8(c);
    return out;
}

}  // namespace

void InputField::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("text", text);
    v("characterLimit", characterLimit);
    v("contentType", contentType);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
    v("caretBlinkRate", caretBlinkRate);
}

bool InputField::Accepts(char32_t c) const {
    if (c < 32 || c == 127) return false;
    switch (contentType) {
        case ContentType::IntegerNumber:
            // A minus is taken only while the text is empty, so it can only be typed first.
            return (c >= U'0' && c <= U'9') || (c == U'-' && text.empty());
        case ContentType::EmailAddress:
            return c != U' ';
        default:
            return true;
    }
}

void InputField::SetText(std::string value) {
    std::u32string chars = DecodeUtf8(value);
    if (characterLimit > 0 && chars.size() > size_t(characterLimit)) {
        chars.resize(size_t(characterLimit));
        value = Encode(chars);
    }
    // Compared after the cut, so a long value that shortens to the present text raises no event.
    if (value == text) return;
    text = std::move(value);
    RefreshText();
    onValueChanged.Invoke(text);
}

void InputField::ProcessTyping(const std::string& typed) {
    // Editing decoded characters lets a backspace remove a whole one, not just its last byte.
    std::u32string chars = DecodeUtf8(text);
    bool changed = false, ended = false;
    for (char32_t c : DecodeUtf8(typed)) {
        if (c == U'\b') {
            if (!chars.empty()) chars.pop_back(), changed = true;
        } else if (c == U'\n' || c == U'\r') {
            ended = true;
            // Whatever follows the Return in the same string is dropped.
            break;
        } else if ((characterLimit <= 0 || chars.size() < size_t(characterLimit)) && Accepts(c)) {
            chars.push_back(c);
            changed = true;
        }
        if (changed) text = Encode(chars);  // Accepts looks at the text so far
    }
    if (changed) {
        blinkTime_ = 0.0f;
        RefreshText();
        // Raised once per typed string, not per character, and before the onEndEdit that a Return
        // causes.
        onValueChanged.Invoke(text);
    }
    if (ended) DeactivateInputField();
}

std::string InputField::DisplayText() const {
    if (contentType != ContentType::Password) return text;
    return std::string(DecodeUtf8(text).size(), '*');
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    // Set before the selection changes, because that calls OnSelect and so this method again; the
    // check at the top then stops the second pass.
    focused_ = true;
    blinkTime_ = 0.0f;
    if (auto* input = InputSystem::Get()) input->StartTextInput();
    if (auto* events = EventSystem::Current(); events && events->currentSelectedGameObject() != gameObject())
        events->SetSelectedGameObject(gameObject());
    RefreshText();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first for the same reason: deselecting comes back here through OnDeselect, and
    // onEndEdit must be raised only once.
    focused_ = false;
    if (auto* input = InputSystem::Get()) input->StopTextInput();
    if (auto* events = EventSystem::Current(); events && events->currentSelectedGameObject() == gameObject())
        events->SetSelectedGameObject(nullptr);
    RefreshText();
    onEndEdit.Invoke(text);
}

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Update() {
    if (!focused_) return;
    // A field that stops being interactable during an edit gives up its focus and still raises
    // onEndEdit.
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    if (auto* input = InputSystem::Get(); input && !input->inputString().empty()) ProcessTyping(input->inputString());
    blinkTime_ += Time::unscaledDeltaTime();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Repeated each frame so that a direct write to the public text field also reaches the label.
    RefreshText();
}

void InputField::RefreshText() {
    if (Text* label = textComponent.Get()) {
        label->SetText(DisplayText());
        const float period = caretBlinkRate > 0.0f ? 1.0f / caretBlinkRate : 0.0f;
        // The caret shows in the first half of each period: at 0.85 blinks per second that is
        // about 0.59 of 1.18 seconds. Resetting the time to 0 therefore shows it at once, and a
        // rate of 0 or less keeps it steady.
        const bool blinkOn = period <= 0.0f || std::fmod(blinkTime_, period) < period * 0.5f;
        label->SetCaretVisible(focused_ && blinkOn);
    }
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text.empty());
}

}  // namespace engine
