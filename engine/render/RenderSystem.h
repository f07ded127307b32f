#pragma once
// The renderer as an engine subsystem: BeginFrame polls the window, LateFrame (after every
// LateUpdate) builds the frame from the scene's render components and hands it to the
// backend. With the null backend (headless) both do nothing at all.
//
// Frames are pipelined: LateFrame issues frame N and starts its drawing without waiting, the
// next frame's update runs while it draws, and frame N is presented (its drawing finished)
// just before frame N+1 is issued. At most one frame is in flight.

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/math/VectorInt.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderScene.h"

namespace engine {

class RenderSystem final : public EngineSubsystem {
public:
    // Null means the null backend.
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);
    ~RenderSystem() override;

    // The running engine's render system, or null.
    static RenderSystem* Current();

    void BeginFrame() override;
    void LateFrame() override;

    RenderScene& scene() { return scene_; }
    RenderBackend& backend() { return *backend_; }
    bool isHeadless() const { return backend_->isNull(); }
    const RenderFrame& lastFrame() const { return frame_; }
    FrameStats lastFrameStats() const { return backend_->lastFrameStats(); }
    // The display's refresh rate in hertz; 0 when unknown or headless.
    int displayRefreshRate() const { return backend_->displayRefreshRate(); }

    // Keeps the next frame drawn to the window; CaptureScreen() returns it after that frame
    // (row 0 at the top). That frame is presented before LateFrame returns. Nothing when
    // headless.
    void RequestScreenCapture();
    std::optional<Texture2D> CaptureScreen() { return backend_->CaptureScreen(); }
    std::optional<Texture2D> ReadRenderTexture(const RenderTexture& target) {
        return backend_->ReadRenderTexture(target);
    }
    void ClearRenderTexture(const RenderTexture& target, const Color& color) {
        backend_->ClearRenderTexture(target, color);
    }

    // Fills the frame's interface quads after the scene is gathered (the interface layer
    // installs it; screen size in pixels). Not called when headless.
    using UiBuilder = std::function<void(UiDrawList& list, Vector2Int screenSize)>;
    void SetUiBuilder(UiBuilder builder) { uiBuilder_ = std::move(builder); }

    // The on-screen statistics line (F3 toggles it).
    bool statsOverlay() const { return statsOverlay_; }
    void SetStatsOverlay(bool on);
    // Median of the last 120 frame times, milliseconds, as the overlay shows it.
    double MedianFrameMs() const;

    // Off, every frame is presented and finished within its own LateFrame (on by default).
    void SetPipelined(bool on);
    bool pipelined() const { return pipelined_; }
    // Presents the frame still drawing, if any (at exit, or before reading the window).
    void PresentPendingFrame();
    bool framePending() const { return framePending_; }

private:
    void UpdateScreenSize();

    std::unique_ptr<RenderBackend> backend_;
    RenderScene scene_;
    RenderFrame frame_;
    UiBuilder uiBuilder_;
    bool statsOverlay_ = false;
    std::deque<double> frameTimes_;
    double lastFrameStart_ = -1.0;
    bool pipelined_ = true;
    bool framePending_ = false;
    bool captureNext_ = false;
};

// The screen size in pixels (the window's drawable size; 1280 × 720 without a window).
Vector2Int CurrentScreenSize();

// Writes an RGBA picture as PNG. Returns false with `error` set on failure.
bool WritePng(const Texture2D& image, const std::string& file, std::string& error);

// Registers Camera, MeshFilter, MeshRenderer, Light, SpriteRenderer, ParticleSystem, Terrain.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
