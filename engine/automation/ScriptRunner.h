#pragma once
// Plays a script through the engine's input system, as a person would, in the window and
// headless alike. It works at the end of each frame: it checks the state the frame left and
// queues the input for the next frame. A failed step (an expectation, a time-out, a tap that
// cannot land) stops the run with a message naming the script line; the engine is asked to
// quit when the script fails, quits or runs out of steps.

#include <string>

#include "engine/automation/Script.h"
#include "engine/core/Engine.h"

namespace engine {

struct ScriptResult {
    enum class State { Running, Passed, Failed };
    State state = State::Running;
    int line = 0;         // the failing step's line
    std::string message;  // "pause-retry.txt:12: tap Canvas/PausePanel/Retry: ..."
    bool passed() const { return state == State::Passed; }
};

class ScriptRunner final : public EngineSubsystem {
public:
    explicit ScriptRunner(Script script);

    void EndFrame() override;
    const ScriptResult& result() const { return result_; }
    const Script& script() const { return script_; }

private:
    void Begin(const ScriptStep& step);
    // Advances the current step; true when it is done.
    bool Run(const ScriptStep& step);
    bool Fail(const ScriptStep& step, const std::string& reason);
    void Finish();
    double Elapsed() const;
    bool Over(const ScriptDuration& duration) const;
    bool TimedOut(const ScriptStep& step, const std::string& waitingFor);
    bool Tap(const ScriptStep& step);
    bool Gesture(const ScriptStep& step);

    Script script_;
    ScriptResult result_;
    size_t next_ = 0;
    bool started_ = false;  // the current step has begun
    int phase_ = 0;
    uint64_t phaseFrame_ = 0;  // input frame that ends the current phase
    double stepStart_ = 0.0;   // unscaled time when the step began
    uint64_t stepStartFrame_ = 0;
    uint64_t loads_ = 0;      // scenes loaded so far
    uint64_t loadsSeen_ = 0;  // as of the last frame the steps ran
    uint64_t stepStartLoads_ = 0;
};

}  // namespace engine
