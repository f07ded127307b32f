#pragma once
// A headless engine with the real GL backend on SDL's offscreen driver (EGL, no X server),
// or on the display given by DISPLAY (Xvfb). Tests that need it skip when neither starts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"

namespace engine::testing {

class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", runtimeDir_.Path().c_str(), 1);
        headless_ = std::make_unique<HeadlessEngine>();
        std::string error;
        WindowOptions options;
        options.vsync = false;
        auto backend = CreateGlBackend(options, error);
        if (!backend) GTEST_SKIP() << "No GL context (neither the offscreen driver nor a display started): " << error;
        render_ = &headless_->engine().AddSubsystem<RenderSystem>(std::move(backend));
    }
    void TearDown() override { headless_.reset(); }

    Engine& engine() { return headless_->engine(); }
    RenderSystem& render() { return *render_; }
    void Step(int frames = 1) { headless_->Step(frames); }
    // Draws one frame and returns it as a picture (row 0 at the top).
    Texture2D Frame() {
        render_->RequestScreenCapture();
        Step();
        auto picture = render_->CaptureScreen();
        return picture ? std::move(*picture) : Texture2D();
    }

private:
    TempDir runtimeDir_{"xdg-runtime"};
    std::unique_ptr<HeadlessEngine> headless_;
    RenderSystem* render_ = nullptr;
};

// How many pixels of the box [x0, x1) x [y0, y1) are within `tolerance` (0-255 per channel)
// of `colour`: a coarse check that something of that colour is on screen there.
inline int CountNear(const Texture2D& frame, int x0, int y0, int x1, int y1, Color32 colour, int tolerance) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color32 p = frame.GetPixel(x, y);
            if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                std::abs(p.b - colour.b) <= tolerance)
                ++count;
        }
    return count;
}

}  // namespace engine::testing
