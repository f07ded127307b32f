// Input fields: focus by touch, typing through the input system's text, backspace, Return,
// password masking, character limits and the placeholder.
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "engine/ui/tests/UiTestSupport.h"

using namespace engine;

namespace {

class InputFieldTest : public engine::testing::UiTest {
public:
    InputFieldTest() {
        Canvas* canvas = MakeCanvas();
        canvas->GetComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
        Image* box = MakeImage("Password", canvas, {400, 60});
        field = box->gameObject()->AddComponent<InputField>();
        label = MakeRect("Text", box, {0, 0}, {}, {0, 0}, {1, 1})->gameObject()->AddComponent<Text>();
        label->raycastTarget = false;
        hint = MakeRect("Placeholder", box, {0, 0}, {}, {0, 0}, {1, 1})->gameObject()->AddComponent<Text>();
        hint->raycastTarget = false;
        field->textComponent = label;
        field->placeholder = hint;
        field->onValueChanged.Add([this](const std::string& v) { changes.push_back(v); });
        field->onEndEdit.Add([this](const std::string& v) { ended.push_back(v); });
        Step();
    }
    // The engine goes after this fixture's members (it belongs to the base): a field that
    // ends its edit as it goes must not call back into them.
    ~InputFieldTest() override {
        field->onValueChanged.Clear();
        field->onEndEdit.Clear();
    }
    void Type(const std::string& text) {
        input->InjectText(text);
        Step();
    }
    void TapField() {
        Finger(0, {640, 360});
        Finger(0, {640, 360}, false);
    }
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* hint = nullptr;
    std::vector<std::string> changes, ended;
};

TEST_F(InputFieldTest, TypingNeedsTheFocusAndEditsTheText) {
    Type("ignored");
    EXPECT_EQ(field->text, "");
    EXPECT_TRUE(hint->enabled());

    TapField();
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(input->textInputActive());
    EXPECT_EQ(events->currentSelectedGameObject(), field->gameObject());
    Type("héllo");
    Type("\b\b\b\bey");  // one backspace per character, the two-byte one included
    EXPECT_EQ(field->text, "hey");
    EXPECT_EQ(label->text, "hey");
    EXPECT_FALSE(hint->enabled());
    EXPECT_EQ(changes, (std::vector<std::string>{"héllo", "hey"}));

    Type("s\nmore");  // Return ends the edit; the rest is not typed into the field
    EXPECT_EQ(field->text, "heys");
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(input->textInputActive());
    EXPECT_EQ(ended, (std::vector<std::string>{"heys"}));

    TapField();
    Finger(0, {50, 50});  // pressing elsewhere ends the edit too
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(InputFieldTest, PasswordsAreMaskedAndLimitsCountCharacters) {
    field->contentType = InputField::ContentType::Password;
    field->characterLimit = 5;
    TapField();
    Type("pä");
    Type("ss\bsword");  // full after five: the rest is dropped
    EXPECT_EQ(field->text, "pässw");
    EXPECT_EQ(label->text, "*****");
    EXPECT_EQ(field->DisplayText(), "*****");
    field->SetText("abcdefgh");
    EXPECT_EQ(field->text, "abcde");
    Type("\b\b\b\b\b\b");
    EXPECT_EQ(field->text, "");
    EXPECT_TRUE(hint->enabled());
}

TEST_F(InputFieldTest, CaretBlinksWhileFocusedAndNotWhenInteractionIsOff) {
    TapField();
    int shown = 0;
    for (int i = 0; i < 120; ++i) {  // two seconds at 60 frames a second
        Step();
        shown += label->caretVisible();
    }
    EXPECT_GT(shown, 30);
    EXPECT_LT(shown, 90) << "it blinks";
    field->interactable = false;
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(label->caretVisible());
    TapField();
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
