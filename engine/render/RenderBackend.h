#pragma once
// The interface between the render system and a graphics API. The GL backend owns the
// window; the null backend draws nothing and costs nothing (headless runs).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Texture2D.h"
#include "engine/core/math/VectorInt.h"
#include "engine/render/RenderFrame.h"

namespace engine {

class RenderTexture;

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int instances = 0;
    int flatDraws = 0;                    // lit once per face (hard-edged meshes), not per pixel
    int fogFreeDraws = 0;                 // flat-lit draws wholly nearer than the fog, drawn without it
    int sceneWidth = 0, sceneHeight = 0;  // the pixels the window's cameras drew (the resolution scale)
};

// What the window reported since the last poll.
struct WindowEvents {
    bool quitRequested = false;
    bool resized = false;
    bool toggleStats = false;   // F3
    bool focusChanged = false;  // the window gained or lost the keyboard focus...
    bool focused = true;        // ...and has it now (the last change of the poll)
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual bool isNull() const = 0;
    // Window events (input devices read the raw events through the hook below).
    virtual WindowEvents PollEvents() { return {}; }
    // The drawable size in pixels (the window's on high-DPI screens may differ from points).
    virtual Vector2Int drawableSize() const { return {1280, 720}; }
    // The display's refresh rate in hertz, 0 when unknown (no window).
    virtual int displayRefreshRate() const { return 0; }
    // Issues the frame's passes; the window is presented by Present().
    virtual void Render(const RenderFrame& frame) {}
    // Starts drawing what Render issued and returns at once (a software rasteriser's threads
    // work on it while the caller goes on); Present() later waits for it.
    virtual void Flush() {}
    // Shows the rendered frame, waiting until its drawing is finished.
    virtual void Present() {}
    virtual FrameStats lastFrameStats() const { return {}; }
    // Asks for the next presented frame to be kept; CaptureScreen() then returns it (row 0
    // at the top) once.
    virtual void RequestCapture() {}
    virtual std::optional<Texture2D> CaptureScreen() { return std::nullopt; }
    virtual std::optional<Texture2D> ReadRenderTexture(const RenderTexture& target) { return std::nullopt; }
    virtual void ClearRenderTexture(const RenderTexture& target, const Color& color) {}
    // Text drawn over the frame (the F3 statistics); empty for none.
    // A sink: a backend that draws the text keeps it.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void SetOverlayText(std::string text) {}
    // Fullscreen (the desktop's size) or windowed; a backend without a window ignores it.
    virtual void SetFullscreen(bool fullscreen) {}
    virtual bool isFullscreen() const { return false; }
    // Called with each raw window event (an SDL_Event*) before the backend handles it.
    std::function<void(const void* nativeEvent)> nativeEventHook;
};

class NullRenderBackend final : public RenderBackend {
public:
    bool isNull() const override { return true; }
};

struct WindowOptions {
    std::string title = "Tessvale";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
};

// Opens the window with a GL 3.3 core context (GLES 3 compatible shaders). Null with the
// reason in `error` when no window can be opened.
std::unique_ptr<RenderBackend> CreateGlBackend(const WindowOptions& options, std::string& error);

// True when SDL could reach a display: DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER is set.
bool DisplayAvailable();

}  // namespace engine
