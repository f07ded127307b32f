#pragma once
// Frame time. The engine advances a TimeState once per frame from an injectable clock;
// the static Time facade reads the running engine's state (as game code expects).

#include <chrono>
#include <cstdint>
#include <memory>

namespace engine {

struct TimeState {
    double timeScale = 1.0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;  // caps the scaled step that feeds physics

    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    double unscaledDeltaTime = 0.0;
    double deltaTime = 0.0;  // scaled; inside a fixed step it reads fixedDeltaTime
    double unscaledTime = 0.0;
    double time = 0.0;       // scaled time at the start of this frame
    double fixedTime = 0.0;  // scaled time of the last fixed step
    double fixedAccumulator = 0.0;
    bool inFixedTimeStep = false;

    // Begins a frame of `unscaledDt` seconds of wall-clock time.
    void BeginFrame(double unscaledDt);
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedDeltaTime();
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float seconds);
    static uint64_t frameCount();
    static bool inFixedTimeStep();
    // Wall-clock seconds since the process started, independent of frames.
    static double realtimeSinceStartup();
};

// Where frame durations come from: the wall clock in the app, a fixed step in tests
// and in `--frame-dt` runs.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the previous call (the first call returns a nominal frame).
    virtual double NextFrameDelta() = 0;
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(double step) : step_(step) {}
    double NextFrameDelta() override { return step_; }

private:
    double step_;
};

class WallClock final : public Clock {
public:
    double NextFrameDelta() override;

private:
    std::chrono::steady_clock::time_point last_{};
    bool started_ = false;
};

}  // namespace engine
