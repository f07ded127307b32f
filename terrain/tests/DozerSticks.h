#pragma once
// The on-screen sticks, held as the tests' player: the drive stick's "Drive" and "Turn" axes
// and the blade stick's "PlowControl" axis, registered on first use.

#include <memory>

#include "engine/input/Input.h"

class DozerSticks {
public:
    // Drive forward (+) or back (−) straight ahead; push the blade down (+) or up (−).
    void Set(float drive, float blade) {
        if (!drive_) {
            drive_ = engine::CrossPlatformInput::RegisterVirtualAxis("Drive");
            turn_ = engine::CrossPlatformInput::RegisterVirtualAxis("Turn");
            blade_ = engine::CrossPlatformInput::RegisterVirtualAxis("PlowControl");
        }
        drive_->Update(drive);
        turn_->Update(0.0f);
        blade_->Update(blade);
    }

private:
    std::shared_ptr<engine::VirtualAxis> drive_, turn_, blade_;
};
