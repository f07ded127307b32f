/*
 * Picks a run's frame cap from the option, the setting or the display, and turns it into a sleep
 * measured from the frame's start.
 */
#include "app/FramePacer.h"

#include <thread>

FramePacer::FramePacer(double maxFps) : maxFps_(maxFps) {}

double FramePacer::CapFor(double requested, int setting, int displayRefreshRate) {
    if (requested >= 0.0) return requested;
    if (setting >= 0) return double(setting);
    return displayRefreshRate > 0 ? double(displayRefreshRate) : 60.0;
}

void FramePacer::Wait(std::chrono::steady_clock::time_point frameStart) const {
    if (maxFps_ <= 0.0) return;
    const auto period =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / maxFps_));
    // A wake-up time already past returns at once, so a slow frame adds no delay.
    std::this_thread::sleep_until(frameStart + period);
}
