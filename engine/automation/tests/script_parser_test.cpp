// The script format: every step read with its fields, and bad lines refused with their
// line number and reason.
#include <gtest/gtest.h>

#include "engine/automation/Script.h"

using namespace engine;

namespace {

using Kind = ScriptStep::Kind;

// One script holds each command once or more, and the steps are checked first by kind and then by
// the fields that each kind fills.
TEST(ScriptParser, ReadsEveryKindOfStep) {
    const char* text = R"(# a comment line

wait 2s            # trailing comment
wait 30f
wait scene Game timeout 5s
wait load Game
wait active Canvas/Panel
wait text "Canvas/Level Caption" "Level 1 of 9" timeout 20f
wait tappable Canvas/Start
tap Canvas/PausePanel/Retry
type Canvas/Login/Email "me@example.com"
key press Escape
key down w
key up W
key hold Space 0.5s
axis Drive -0.5 for 1s
stick right 0.25 -1
touch 640 360
drag 100 200 300 200 0.5s
pinch 640 360 100 300 20f
expect text Canvas/Title "say \"hi\""
expect scene Feedback
expect object Canvas/Start
expect no object Canvas/Credits
screenshot out.png
quit
)";
    ScriptParseError error;
    const auto script = ParseScript(text, "all.txt", error);
    ASSERT_TRUE(script) << error.line << ": " << error.reason;
    // In the order of the script above; a step added there needs its kind here, and the indices
    // used below shift with it.
    const std::vector<Kind> kinds = {Kind::Wait,        Kind::Wait,         Kind::WaitScene,  Kind::WaitLoad,
                                     Kind::WaitActive,  Kind::WaitText,     Kind::WaitTappable, Kind::Tap,
                                     Kind::Type,        Kind::KeyPress,     Kind::KeyDown,    Kind::KeyUp,
                                     Kind::KeyHold,     Kind::Axis,         Kind::Stick,      Kind::Touch,
                                     Kind::Drag,        Kind::Pinch,        Kind::ExpectText, Kind::ExpectScene,
                                     Kind::ExpectObject, Kind::ExpectNoObject, Kind::Screenshot, Kind::Quit};
    // Stops the test on a wrong count, since the checks below index the steps directly.
    ASSERT_EQ(script->steps.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(script->steps[i].kind, kinds[i]) << "step " << i;
    const auto& s = script->steps;
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[0].duration->amount, 2.0);
    // The unit is kept beside the amount: 2s is 2.0 with frames false, 30f has frames true.
    EXPECT_FALSE(s[0].duration->frames);
    EXPECT_TRUE(s[1].duration->frames);
    EXPECT_EQ(s[2].timeout.amount, 5.0);
    // The line gives no time-out, so the step gets ten seconds.
    EXPECT_EQ(s[3].timeout.amount, 10.0) << "the default time-out";
    // The quotes are stripped and the space inside them stays, so a quoted path is still one word
    // to the parser.
    EXPECT_EQ(s[5].target, "Canvas/Level Caption");
    EXPECT_EQ(s[5].text, "Level 1 of 9");
    EXPECT_TRUE(s[5].timeout.frames);
    EXPECT_EQ(s[8].text, "me@example.com");
    EXPECT_EQ(s[10].key, KeyCode::W) << "key names ignore case";
    EXPECT_EQ(s[12].duration->amount, 0.5);
    EXPECT_EQ(s[13].target, "Drive");
    EXPECT_EQ(s[13].value, -0.5f);
    EXPECT_TRUE(s[14].rightStick);
    // A stick without "for" has no duration at all, which is different from a duration of zero.
    EXPECT_FALSE(s[14].duration);
    EXPECT_EQ(s[14].to, Vector2(0.25f, -1.0f));
    EXPECT_EQ(s[16].from, Vector2(100, 200));
    EXPECT_EQ(s[16].to, Vector2(300, 200));
    // The pinch reads 640 360 100 300: after the centre come two values, and this is the second of
    // them.
    EXPECT_EQ(s[17].value2, 300.0f);
    EXPECT_EQ(s[18].text, "say \"hi\"");
    EXPECT_EQ(s[24 - 1].kind, Kind::Quit);
    // The source keeps the line as it was typed, with the lower-case w, although the key was read
    // as W. Failure messages quote it.
    EXPECT_EQ(s[10].source, "key down w");
}

// Each text has one mistake, and both the line and the exact reason are compared, so changing the
// wording of a message means changing its case here.
TEST(ScriptParser, RefusesABadLineWithItsNumberAndReason) {
    // The second case puts its mistake after a blank line to show that such lines are counted.
    // Fractions are accepted for seconds but not for frames, so 0.5s is read and 1.5f is refused.
    // Axis and stick values may reach -1 and 1 but not pass them, and words left over at the end
    // of a line are an error.
    struct Case {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"jump 3", 1, "unknown command 'jump'"},
        {"wait 1s\n\nwait", 3, "wait needs a duration, or scene, load, active, text or tappable"},
        {"wait 2", 1, "the wait '2' is not a duration (like 2s, 0.5s or 30f)"},
        {"wait 1.5f", 1, "the wait '1.5f' is not a whole number of frames"},
        {"wait -1s", 1, "the wait '-1s' is not a duration (like 2s, 0.5s or 30f)"},
        {"wait scene", 1, "the scene name is missing"},
        {"wait text Canvas/Caption", 1, "the text is missing"},
        {"wait scene Game timeout soon", 1, "timeout 'soon' is not a duration (like 2s, 0.5s or 30f)"},
        {"tap", 1, "the object path is missing"},
        {"tap Canvas/Start now", 1, "unexpected 'now' at the end"},
        {"tap \"Canvas/Start", 1, "a quoted text is not closed"},
        {"key press Hyperspace", 1, "unknown key 'Hyperspace'"},
        {"key tap W", 1, "key 'tap': expected press, down, up or hold"},
        {"key hold W", 1, "the hold is missing"},
        {"axis Drive 2", 1, "an axis value lies in -1..1"},
        {"axis Drive fast", 1, "the axis value 'fast' is not a number"},
        {"stick middle 0 1", 1, "stick 'middle': expected left or right"},
        {"stick left 0 1.5", 1, "a stick position lies in -1..1"},
        {"drag 0 0 10 10", 1, "the drag's length is missing"},
        {"expect price Canvas/Start 3", 1, "expect 'price': expected text, scene, object or no object"},
        {"expect no thing X", 1, "expected 'expect no object PATH'"},
        {"screenshot", 1, "the file is missing"},
        {"quit now", 1, "unexpected 'now' at the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh error for each case, so that nothing is left over from the one before.
        ScriptParseError error;
        EXPECT_FALSE(ParseScript(c.text, "bad.txt", error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.reason, c.reason);
    }
}

}  // namespace
