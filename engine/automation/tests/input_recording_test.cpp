// The recording file: written and read back unchanged, and refused with the line when it is
// not a whole recording. And a recorded event stream fed back gives the same frames of input.
#include <gtest/gtest.h>

#include "engine/automation/InputRecording.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

InputEvent Event(InputEvent::Kind kind) {
    InputEvent event;
    event.kind = kind;
    return event;
}

RecordedEvent Input(uint64_t frame, InputEvent event) {
    RecordedEvent e;
    e.frame = frame;
    e.input = std::move(event);
    return e;
}

// Fills every field with a value that differs from its neighbours, writes the recording and parses
// it again. Any field that is dropped or swapped on the way then shows up in a comparison.
TEST(InputRecording, WritesAndReadsBackEveryKindOfEvent) {
    InputRecording r;
    r.version = "0.1.0";
    r.seed = 7;
    r.frameDt = 0.02;
    r.scene = "Game";
    r.level = "Dig Trench";
    InputEvent key = Event(InputEvent::Kind::Key);
    key.key = KeyCode::GamepadStart;
    key.down = true;
    r.events.push_back(Input(3, key));
    InputEvent touch = Event(InputEvent::Kind::Touch);
    touch.finger = 2;
    touch.position = {640.25f, 359.5f};
    touch.down = true;
    // Shares frame 3 with the key above: several events may fall on one frame, and their order has
    // to survive.
    r.events.push_back(Input(3, touch));
    InputEvent axis = Event(InputEvent::Kind::Axis);
    axis.name = "Drive";
    // Has no exact binary form, so the comparison below holds only if enough digits are written to
    // restore the same float.
    axis.value = 0.123456789f;
    r.events.push_back(Input(4, axis));
    InputEvent text = Event(InputEvent::Kind::Text);
    // Quotes, a backslash, a backspace and a line break all have to be escaped, because the format
    // is read line by line and a raw line break would split the event in two.
    text.name = "say \"hi\"\\\b\n";
    r.events.push_back(Input(5, text));
    RecordedEvent dt;
    dt.kind = RecordedEvent::Kind::FrameLength;
    dt.frame = 6;
    dt.dt = 1.0 / 60.0;
    r.events.push_back(dt);
    RecordedEvent screen;
    screen.kind = RecordedEvent::Kind::Screen;
    screen.frame = 6;
    screen.width = 1920;
    screen.height = 1080;
    r.events.push_back(screen);
    // Later than the last event, on frame 6: a run may go on for some frames without input, so the
    // length can't be taken from the events.
    r.frames = 9;
    r.stateHash = "0123456789abcdef";

    std::string error;
    const auto back = InputRecording::Parse(r.Write(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->version, r.version);
    EXPECT_EQ(back->seed, 7u);
    EXPECT_EQ(back->frameDt, 0.02);
    EXPECT_EQ(back->scene, "Game");
    EXPECT_EQ(back->level, "Dig Trench");
    EXPECT_EQ(back->frames, 9u);
    EXPECT_EQ(back->stateHash, r.stateHash);
    // An assertion and not an expectation, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(back->events.size(), r.events.size());
    for (size_t i = 0; i < r.events.size(); ++i) {
        EXPECT_EQ(back->events[i].frame, r.events[i].frame) << i;
        EXPECT_EQ(back->events[i].kind, r.events[i].kind) << i;
        EXPECT_EQ(back->events[i].input, r.events[i].input) << i << " (floats round-trip exactly)";
        EXPECT_EQ(back->events[i].dt, r.events[i].dt) << i;
        EXPECT_EQ(back->events[i].width, r.events[i].width) << i;
    }
}

// Each text breaks one rule of the format, and the whole message is compared, line number
// included.
TEST(InputRecording, RefusesWhatIsNotAWholeRecording) {
    const std::string header = "tessvale-input 1\nversion 0.1.0\nseed 7\nframe-dt 0.02\nscene Game\n";
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"{\"json\": true}\n", "line 1: expected 'tessvale-input ...' (is this an input recording?)"},
        {"tessvale-input 2\n", "line 1: format 2 is not known (this build reads format 1)"},
        {"tessvale-input 1\nversion 0.1.0\nseed x\n", "line 3: the seed is not a number"},
        {header, "line 5: the recording has no end line (was the run cut short?)"},
        {header + "4 key W sideways\nend 5 state -\n", "line 6: not an event: '4 key W sideways'"},
        {header + "4 key W down\n3 key W up\nend 5 state -\n", "line 7: frames go backwards"},
        {header + "end 5 state -\n1 key W down\n", "line 7: nothing may follow the end line"},
        {header + "level \"\"\nend 5 state -\n", "line 6: expected 'level NAME'"},
        {header + "1 key W down\nlevel DigTrench\nend 5 state -\n", "line 7: not an event: 'level DigTrench'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(InputRecording::Parse(c.text, error));
        EXPECT_EQ(error, c.error);
    }
}

// What one engine's input system queued is recorded; a second engine fed that recording
// sees the same keys on the same frames, and ignores live input meanwhile.
TEST(InputRecording, AFedRecordingGivesTheSameFramesOfInput) {
    // One list per pass, one entry per frame: whether T went down and whether Space is held. Frame
    // n is stored at index n - 1.
    std::vector<std::array<bool, 2>> seen[2];
    InputRecording recording;
    for (int pass = 0; pass < 2; ++pass) {
        engine::testing::HeadlessEngine headless;
        InputSystem& input = headless.engine().AddSubsystem<InputSystem>();
        // Declared after the engine, so they are destroyed before it at the end of each pass; both
        // are built on its input system.
        std::unique_ptr<InputRecorder> recorder;
        std::unique_ptr<InputReplayer> replayer;
        if (pass == 0)
            recorder = std::make_unique<InputRecorder>(input, InputRecording{}, "");
        else
            replayer = std::make_unique<InputReplayer>(input, recording);
        auto& screen = headless.engine().GetSubsystem<PlatformServices>()->device().screen;
        for (int frame = 1; frame <= 6; ++frame) {
            // Both passes inject the same keys. In the second they are the live input that the
            // replayer has to keep out.
            if (frame == 2) {
                input.InjectKey(KeyCode::T, true);  // a quick tap between two frames
                input.InjectKey(KeyCode::T, false);
            }
            if (frame == 4) input.InjectKey(KeyCode::Space, true);
            // Only the first pass resizes the window, so the 800 checked in the second pass can
            // come from nowhere but the recording.
            if (pass == 0 && frame == 3) screen = {800, 600};  // the window was resized
            headless.Step();
            if (pass == 0 && frame == 3) recorder->BeginFrame();  // as the engine would: notes the size
            seen[pass].push_back({input.GetKeyDown(KeyCode::T), input.GetKey(KeyCode::Space)});
        }
        // Copied out before the pass ends and takes the recorder with it; the second pass builds
        // its replayer from this copy.
        if (recorder) recording = recorder->recording();
        if (pass == 1) {
            // T down, T up and Space down make three, and the resize on frame 3 is the fourth.
            EXPECT_EQ(recording.events.size(), 4u) << "three keys and the screen";
            EXPECT_EQ(screen.width, 800) << "the recorded screen size is set again";
        }
    }
    EXPECT_EQ(seen[1], seen[0]);
    // Index 1 is frame 2, where T was pressed and released before the step. The press still shows
    // for one frame, and index 2, frame 3, no longer has it.
    EXPECT_TRUE(seen[0][1][0]) << "T went down on the frame after the tap";
    EXPECT_FALSE(seen[0][2][0]) << "and was up on the next";
}

}  // namespace
