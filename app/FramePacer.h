#pragma once
// Caps the frame rate of a window run: after a frame that took less than its share of a
// second, the loop sleeps out the rest. With working vsync and the cap at the display's rate,
// frames already take their share and nothing sleeps; without vsync (a virtual display, a
// driver without it) this keeps the game from drawing as fast as it can.

#include <chrono>

class FramePacer {
public:
    // `maxFps` <= 0 caps nothing.
    explicit FramePacer(double maxFps);
    // The cap for a run: the --max-fps value when given (0 for none), else the player's
    // frame-cap setting (30, 60, 0 for none), else the display's rate, else 60.
    static double CapFor(double requested, int setting, int displayRefreshRate);
    void SetMaxFps(double maxFps) { maxFps_ = maxFps; }
    // Call after each frame with the time it started.
    void Wait(std::chrono::steady_clock::time_point frameStart) const;
    double maxFps() const { return maxFps_; }

private:
    double maxFps_;
};
