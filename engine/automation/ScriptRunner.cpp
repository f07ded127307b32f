/*
 * Plays a parsed script against the running engine, working at the end of each frame. A step is
 * begun once, which notes the time, input frame and load count it started at, and is then polled
 * until it reports true; false means either "ask again next frame" or "the script has failed".
 * Steps that span frames inject input and remember how far they are in a phase and a target frame,
 * both reset when the next step begins. The run ends by passing or failing, and both ask the
 * engine to quit.
 */
#include "engine/automation/ScriptRunner.h"

#include <fmt/format.h>
#include <algorithm>

#include "engine/automation/UiLocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace engine {

namespace {

using Kind = ScriptStep::Kind;

constexpr int kTapFinger = 0;  // the mouse's finger
// Different from the tap finger, so a pinch does not move or release the finger that taps and
// drags use.
constexpr int kPinchFingers[2] = {1, 2};

std::string DurationText(const ScriptDuration& d) {
    return d.frames ? fmt::format("{} frames", d.amount) : fmt::format("{}s", d.amount);
}

InputSystem* Input_() { return InputSystem::Get(); }

// Read at the end of a frame, this is the number of the frame just run. Input injected then is
// seen from the next frame on, which is why the waits below add 1 or 2 to it.
uint64_t InputFrame() {
    InputSystem* input = Input_();
    return input ? input->framesBegun() : 0;
}

}  // namespace

// The handler only counts loads; EndFrame and WaitLoad compare the count with an earlier one. It
// captures `this`, so it relies on the runner staying at the same address while scenes load.
ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {
    Engine::Current().scenes().sceneLoaded.push_back([this](Scene&) { ++loads_; });
}

// Unscaled time keeps waits and timeouts running while the game has its time scale at 0.
double ScriptRunner::Elapsed() const { return Engine::Current().time().unscaledTime - stepStart_; }

bool ScriptRunner::Over(const ScriptDuration& duration) const {
    // A `30f` step begun at input frame 100 is over once the count reaches 130.
    if (duration.frames) return double(InputFrame() - stepStartFrame_) >= duration.amount;
    // The small slack absorbs rounding in the summed frame lengths: ten times 0.1 adds up to just
    // under 1.0 and would otherwise cost one more frame.
    return Elapsed() + 1e-9 >= duration.amount;
}

// Ends the run and returns false, so `return Fail(...)` in a step also leaves the loop in
// EndFrame. The state is no longer Running afterwards, which makes later EndFrame calls do
// nothing.
bool ScriptRunner::Fail(const ScriptStep& step, const std::string& reason) {
    result_.state = ScriptResult::State::Failed;
    result_.line = step.line;
    result_.message = fmt::format("{}:{}: {}: {}", script_.name, step.line, step.source, reason);
    Log::Error("Script failed at {}", result_.message);
    Engine::Current().Quit();
    return false;
}

// Call it only after the awaited condition was found unmet, so that a condition met on the very
// last frame still passes. The wait steps ignore the result and return false both while waiting
// and after the failure.
bool ScriptRunner::TimedOut(const ScriptStep& step, const std::string& waitingFor) {
    if (!Over(step.timeout)) return false;
    Fail(step, fmt::format("timed out after {} waiting for {}", DurationText(step.timeout), waitingFor));
    return true;
}

void ScriptRunner::Finish() {
    // A quit step calls this from Run and EndFrame calls it again after its loop; the second call
    // must not log or quit twice.
    if (result_.state != ScriptResult::State::Running) return;
    result_.state = ScriptResult::State::Passed;
    Log::Info("Script {} passed ({} steps)", script_.name, script_.steps.size());
    Engine::Current().Quit();
}

void ScriptRunner::EndFrame() {
    if (result_.state != ScriptResult::State::Running) return;
    if (!Input_()) {
        Fail(script_.steps.empty() ? ScriptStep{} : script_.steps.front(), "the engine has no input system");
        return;
    }
    // A scene loaded at the end of this frame has not run a frame yet (its Starts are still
    // to come): judge it after its first frame.
    if (loads_ != loadsSeen_) {
        // Takes over the whole count, so several loads in one frame cost a single skipped frame.
        loadsSeen_ = loads_;
        return;
    }
    // Steps that finish at once run on within the same frame: three expects in a row are judged on
    // the same state of the game. The loop stops at the first step that has to wait.
    while (next_ < script_.steps.size() && result_.state == ScriptResult::State::Running) {
        const ScriptStep& step = script_.steps[next_];
        if (!started_) Begin(step);
        if (!Run(step)) return;
        ++next_;
        started_ = false;
    }
    Finish();
}

void ScriptRunner::Begin(const ScriptStep& step) {
    started_ = true;
    phase_ = 0;
    phaseFrame_ = 0;
    stepStart_ = Engine::Current().time().unscaledTime;
    stepStartFrame_ = InputFrame();
    // Lets WaitLoad ignore loads that happened before its step began.
    stepStartLoads_ = loads_;
    Log::Debug("Script {}:{}: {}", script_.name, step.line, step.source);
}

// Shared by tap, touch and type. If it starts at the end of frame N, the press is read in N+1 and
// the release in N+2, where tap and touch are done; type then sends its text and ends at N+3.
bool ScriptRunner::Tap(const ScriptStep& step) {
    InputSystem& input = *Input_();
    if (phase_ == 0) {
        Vector2 point = step.from;
        if (step.kind != Kind::Touch) {
            const TapTarget target = LocateTapTarget(step.target);
            if (!target.ok) return Fail(step, target.reason);
            point = target.point;
        }
        // Down and up together: the queue shows them on two frames.
        input.InjectTouch(kTapFinger, point, true);
        input.InjectTouch(kTapFinger, point, false);
        phaseFrame_ = InputFrame() + 2;
        phase_ = 1;
        return false;
    }
    // The press has been seen: the element must still be there for the release.
    if (step.kind != Kind::Touch && phase_ == 1 && InputFrame() + 1 == phaseFrame_) {
        const TapTarget target = LocateTapTarget(step.target);
        if (!target.ok) return Fail(step, "pressed, but then " + target.reason);
    }
    // Compared with `<` and not for equality, because EndFrame skips a frame after a scene load
    // and the exact frame may be missed.
    if (InputFrame() < phaseFrame_) return false;
    if (step.kind != Kind::Type) return true;
    if (phase_ == 1) {
        GameObject* object = FindObjectByPath(step.target);
        auto* field = object ? object->GetComponent<InputField>() : nullptr;
        if (!field) return Fail(step, fmt::format("'{}' is not an input field", step.target));
        // The text is sent only once the tap has given the field the focus; otherwise the typing
        // could go nowhere or to another field.
        if (!field->isFocused()) return Fail(step, fmt::format("'{}' did not take the focus", step.target));
        input.InjectText(step.text);
        phaseFrame_ = InputFrame() + 1;
        phase_ = 2;
        return false;
    }
    return true;
}

// Drag and pinch: fingers down at the start, moved once a frame, lifted at the end. The duration
// is dereferenced untested because the parser requires one for both kinds.
bool ScriptRunner::Gesture(const ScriptStep& step) {
    InputSystem& input = *Input_();
    const ScriptDuration& length = *step.duration;
    // Progress through the gesture, with a zero length counted as complete to avoid dividing by
    // zero. It can pass 1 when a long frame overshoots the length, so positions use the clamped k.
    const float t = length.amount <= 0.0 ? 1.0f
                    : length.frames      ? float(double(InputFrame() - stepStartFrame_) / length.amount)
                                         : float(Elapsed() / length.amount);
    const float k = std::clamp(t, 0.0f, 1.0f);
    auto fingers = [&](float at, bool down) {
        if (step.kind == Kind::Drag) {
            input.InjectTouch(kTapFinger, Vector2::LerpUnclamped(step.from, step.to, at), down);
        } else {
            // The fingers lie on a horizontal line, each half the spread from the centre. From 100
            // to 200 at 0.5 the spread is 150, so they sit 75 pixels left and right.
            const float spread = step.value + (step.value2 - step.value) * at;
            input.InjectTouch(kPinchFingers[0], step.from - Vector2(spread * 0.5f, 0.0f), down);
            input.InjectTouch(kPinchFingers[1], step.from + Vector2(spread * 0.5f, 0.0f), down);
        }
    };
    if (phase_ == 0) {
        fingers(0.0f, true);
        phase_ = 1;
        return false;
    }
    if (phase_ == 1) {
        // For a drag from x 0 to 100 over 4f begun at frame N, this injects 25, 50, 75 and 100 at
        // the ends of N+1 to N+4.
        fingers(k, true);
        // The last move and the release are queued together and take two frames to be read, hence
        // the +2.
        if (t >= 1.0f) {
            fingers(1.0f, false);
            phaseFrame_ = InputFrame() + 2;
            phase_ = 2;
        }
        return false;
    }
    return InputFrame() >= phaseFrame_;
}

// Polls the step once: true when it is done, false while it waits or after it failed. It is called
// again each frame until then, so anything injected has to be guarded by phase_ or it would be
// sent repeatedly.
bool ScriptRunner::Run(const ScriptStep& step) {
    InputSystem& input = *Input_();
    Engine& engine = Engine::Current();
    switch (step.kind) {
        case Kind::Wait:
            return Over(*step.duration);
        case Kind::WaitScene: {
            Scene* scene = engine.scenes().activeScene();
            // A pending load means the active scene is about to be replaced, so its name does not
            // count yet. Without a pending load, a scene that is already active passes at once.
            if (scene && scene->name == step.target && !engine.scenes().loadPending()) return true;
            TimedOut(step, fmt::format("scene '{}' (now '{}')", step.target, scene ? scene->name : ""));
            return false;
        }
        case Kind::WaitLoad: {
            Scene* scene = engine.scenes().activeScene();
            // The name alone would pass when the same scene is being restarted, so the load count
            // must also have grown since Begin.
            if (loads_ > stepStartLoads_ && scene && scene->name == step.target && !engine.scenes().loadPending())
                return true;
            TimedOut(step, fmt::format("scene '{}' to load (now '{}'{})", step.target, scene ? scene->name : "",
                                       loads_ > stepStartLoads_ ? "" : ", not loaded again"));
            return false;
        }
        case Kind::WaitActive: {
            GameObject* object = FindObjectByPath(step.target);
            if (object && object->activeInHierarchy()) return true;
            TimedOut(step, fmt::format("'{}' to be active ({})", step.target,
                                       object ? "it is inactive" : "it does not exist"));
            return false;
        }
        case Kind::WaitTappable: {
            // Uses the same test as Tap, and a tap that follows starts in this same EndFrame,
            // before the game can change anything.
            const TapTarget target = LocateTapTarget(step.target);
            if (target.ok) return true;
            TimedOut(step, fmt::format("a tap on '{}' to land ({})", step.target, target.reason));
            return false;
        }
        case Kind::WaitText: {
            GameObject* object = FindObjectByPath(step.target);
            const std::string* text = object ? ShownText(*object) : nullptr;
            // A part of the shown text is enough, and the case has to match.
            if (text && text->find(step.text) != std::string::npos) return true;
            TimedOut(step, fmt::format("'{}' to show \"{}\" (it shows {})", step.target, step.text,
                                       text     ? "\"" + *text + "\""
                                       : object ? "no text"
                                                : "nothing: no such object"));
            return false;
        }
        case Kind::Tap:
        case Kind::Type:
        case Kind::Touch:
            return Tap(step);
        case Kind::KeyPress:
        case Kind::KeyDown:
        case Kind::KeyUp:
            if (phase_ == 0) {
                // A press queues both events, down first. `key down` leaves the key held for the
                // steps after it, until a `key up` or another release of that key.
                if (step.kind != Kind::KeyUp) input.InjectKey(step.key, true);
                if (step.kind != Kind::KeyDown) input.InjectKey(step.key, false);
                // One frame for each queued event, so that the next step starts after the game has
                // seen them.
                phaseFrame_ = InputFrame() + (step.kind == Kind::KeyPress ? 2 : 1);
                phase_ = 1;
                return false;
            }
            return InputFrame() >= phaseFrame_;
        case Kind::KeyHold:
        case Kind::Axis:
        case Kind::Stick: {
            auto set = [&](bool on) {
                if (step.kind == Kind::KeyHold) {
                    input.InjectKey(step.key, on);
                } else if (step.kind == Kind::Axis) {
                    input.InjectGamepadAxis(step.target, on ? step.value : 0.0f);
                } else {
                    const GamepadStickAxes axes = step.rightStick ? kRightStickAxes : kLeftStickAxes;
                    input.InjectGamepadAxis(axes.x, on ? step.to.x : 0.0f);
                    input.InjectGamepadAxis(axes.y, on ? step.to.y : 0.0f);
                }
            };
            if (phase_ == 0) {
                set(true);
                phaseFrame_ = InputFrame() + 1;
                // Without a duration phase 1 is skipped: the step ends after one frame and the
                // axis or stick keeps its value. A key hold has a duration from the parser and so
                // gets released.
                phase_ = step.duration ? 1 : 2;
                return false;
            }
            if (phase_ == 1) {
                // With `for 30f` begun at frame N, the value is read in frames N+1 to N+30; the
                // reset queued at the end of N+30 is read in N+31, where the step ends.
                if (!Over(*step.duration)) return false;
                set(false);
                phaseFrame_ = InputFrame() + 1;
                phase_ = 2;
                return false;
            }
            return InputFrame() >= phaseFrame_;
        }
        case Kind::Drag:
        case Kind::Pinch:
            return Gesture(step);
        // The expect steps judge the current frame once and fail at once, without a timeout.
        // Something that takes time to appear needs a wait step before them.
        case Kind::ExpectText: {
            GameObject* object = FindObjectByPath(step.target);
            if (!object) return Fail(step, fmt::format("no object '{}'", step.target));
            const std::string* text = ShownText(*object);
            if (!text) return Fail(step, fmt::format("'{}' shows no text", step.target));
            if (text->find(step.text) == std::string::npos)
                return Fail(step, fmt::format("'{}' shows \"{}\", not \"{}\"", step.target, *text, step.text));
            return true;
        }
        case Kind::ExpectScene: {
            Scene* scene = engine.scenes().activeScene();
            const std::string name = scene ? scene->name : "";
            if (name != step.target) return Fail(step, fmt::format("the scene is '{}'", name));
            return true;
        }
        case Kind::ExpectObject: {
            GameObject* object = FindObjectByPath(step.target);
            if (!object) return Fail(step, fmt::format("no object '{}'", step.target));
            if (!object->activeInHierarchy()) return Fail(step, fmt::format("'{}' is not active", step.target));
            return true;
        }
        case Kind::ExpectNoObject: {
            GameObject* object = FindObjectByPath(step.target);
            // An object that exists but is inactive counts as absent, the reverse of ExpectObject,
            // which demands an active one.
            if (object && object->activeInHierarchy()) return Fail(step, fmt::format("'{}' is there", step.target));
            return true;
        }
        case Kind::Screenshot: {
            RenderSystem* render = RenderSystem::Current();
            // Only a warning, so one script can pass both in a window and headless.
            if (!render || render->isHeadless()) {
                Log::Warn(
                    "Script {}:{}: no screenshot '{}': a headless run draws nothing (run in a window, or with "
                    "SDL_VIDEODRIVER=offscreen)",
                    script_.name, step.line, step.target);
                return true;
            }
            // The picture is requested now and fetched at the end of the next frame, since a frame
            // has to be drawn in between.
            if (phase_ == 0) {
                render->RequestScreenCapture();
                phase_ = 1;
                return false;
            }
            auto picture = render->CaptureScreen();
            if (!picture) return Fail(step, "the frame was not drawn");
            std::string error;
            if (!WritePng(*picture, step.target, error)) return Fail(step, "not written: " + error);
            Log::Info("Script {}:{}: screenshot {}x{} written to {}", script_.name, step.line, picture->width(),
                      picture->height(), step.target);
            return true;
        }
        case Kind::Quit:
            // Sets the state to Passed, which stops the loop in EndFrame, so steps after a quit
            // are not run.
            Finish();
            return true;
    }
    return true;
}

}  // namespace engine
