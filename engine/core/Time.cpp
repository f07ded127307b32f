/*
 * Turns raw frame durations into scaled and unscaled clocks, and lets static accessors read them
 * from the current engine. A frame starts with one BeginFrame call, and the accessors then report
 * that state until the next one. While a fixed step runs, the scaled readings switch to the fixed
 * clock.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

void TimeState::BeginFrame(double unscaledDt) {
    unscaledDt = std::max(0.0, unscaledDt);
    ++frameCount;
    unscaledDeltaTime = unscaledDt;
    unscaledTime += unscaledDt;
    // The cap comes before the scale: a 0.5 s frame at scale 2 gives 1/3 * 2, about 0.67 s, while
    // unscaledTime still advances by the full 0.5 s.
    deltaTime = std::min(unscaledDt, maximumDeltaTime) * timeScale;
    time += deltaTime;
}

namespace {
TimeState& State() { return Engine::Current().time(); }
}  // namespace

float Time::deltaTime() {
    const TimeState& t = State();
    return float(t.inFixedTimeStep ? t.fixedDeltaTime : t.deltaTime);
}
float Time::unscaledDeltaTime() { return float(State().unscaledDeltaTime); }
float Time::time() { return float(State().inFixedTimeStep ? State().fixedTime : State().time); }
float Time::unscaledTime() { return float(State().unscaledTime); }
float Time::fixedDeltaTime() { return float(State().fixedDeltaTime); }
float Time::fixedTime() { return float(State().fixedTime); }
float Time::timeScale() { return float(State().timeScale); }
void Time::SetTimeScale(float scale) { State().timeScale = std::max(0.0f, scale); }
// The floor keeps the step above zero.
void Time::SetFixedDeltaTime(float seconds) { State().fixedDeltaTime = std::max(0.0001f, seconds); }
uint64_t Time::frameCount() { return State().frameCount; }
bool Time::inFixedTimeStep() { return State().inFixedTimeStep; }

double Time::realtimeSinceStartup() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double WallClock::NextFrameDelta() {
    const auto now = std::chrono::steady_clock::now();
    // The first call has no earlier reading to subtract, so it returns a nominal 1/60 s.
    if (!started_) {
        started_ = true;
        last_ = now;
        return 1.0 / 60.0;
    }
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
}

}  // namespace engine
