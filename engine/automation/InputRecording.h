#pragma once
// A run's raw input, frame by frame, as a small text file (documented in README.md,
// "Record and replay"):
//
//   tessvale-input 1                 format and its version
//   version 0.1.0                    the game's version that recorded it
//   seed 7                           the shared random generator's seed
//   frame-dt 0.02                    fixed frame length, or "variable" (then "dt" lines)
//   scene Game                       the starting scene
//   level "DigTrench"                the one level played, when the run played one (optional)
//   bindings "{...}"                 the game's key bindings when not the defaults (optional)
//   12 key W down                    frame, then the event: key NAME down|up
//   12 touch 0 640 360 down          touch FINGER X Y down|up (a down of a held finger moves it)
//   13 axis Drive 0.5                axis NAME VALUE (a gamepad axis)
//   14 text "abc"                    typed text, quoted (\" \\ \n \b escaped)
//   15 dt 0.0166                     this frame's length (variable frame length only)
//   15 screen 1920 1080              the screen's size from this frame on
//   end 11448 state 9f3c...          frames run and the state hash at the end
//
// Frame numbers count the frames the input system has begun: an event recorded for frame N
// is queued just before frame N reads its input.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

struct RecordedEvent {
    enum class Kind { Input, FrameLength, Screen };
    uint64_t frame = 0;
    Kind kind = Kind::Input;
    InputEvent input;
    double dt = 0.0;
    int width = 0, height = 0;
};

struct InputRecording {
    static constexpr int kFormat = 1;
    std::string version;
    uint32_t seed = 0;
    std::optional<double> frameDt;  // none: variable (each frame's dt is recorded)
    std::string scene;
    std::string level;                  // the one level the run played ("" for a whole game)
    std::string bindings;               // the game's key bindings, as it stores them ("" for its defaults)
    std::vector<RecordedEvent> events;  // in frame order
    uint64_t frames = 0;                // frames run (0 while recording)
    std::string stateHash;              // at the end ("" while recording)

    std::string Write() const;
    // Parses a recording; on failure returns nothing with `error` naming the line.
    static std::optional<InputRecording> Parse(const std::string& text, std::string& error);
};

// Writes every queued input event (and the frame lengths and screen size) of the running
// engine into a recording, saved by Save at the end of the run.
class InputRecorder final : public EngineSubsystem {
public:
    InputRecorder(InputSystem& input, InputRecording header, std::string file);
    ~InputRecorder() override;

    void BeginFrame() override;  // notes the screen size
    // Wraps the engine's clock so variable frame lengths are recorded too.
    std::unique_ptr<Clock> Wrap(std::unique_ptr<Clock> clock);
    // Writes the file with the frames run and the final state hash.
    bool Save(uint64_t frames, const std::string& stateHash, std::string& error);
    // The header may still be completed (the starting scene) before the first frame.
    InputRecording& recording() { return recording_; }

private:
    InputRecording recording_;
    InputSystem& input_;
    std::string file_;
    int lastWidth_ = 0, lastHeight_ = 0;
    std::map<std::string, float> axes_;  // last value recorded per axis
};

// Feeds a recording back into the input system (live input is ignored meanwhile), sets each
// frame's length and the screen size, and asks the engine to quit after the last frame.
class InputReplayer final : public EngineSubsystem {
public:
    InputReplayer(InputSystem& input, InputRecording recording);

    void EndFrame() override;
    // The clock that repeats the recorded frame lengths.
    std::unique_ptr<Clock> MakeClock();
    const InputRecording& recording() const { return recording_; }
    bool finished() const { return finished_; }

private:
    void Feed(uint64_t frame, InputSystem& input);
    InputRecording recording_;
    size_t next_ = 0;
    bool finished_ = false;
};

}  // namespace engine
