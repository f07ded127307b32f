#pragma once
// The SDL window and its GL context (3.3 core, or OpenGL ES 3.0 when asked for with
// TESSVALE_GLES=1 or when no core context can be made). Internal to the GL backend.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/math/VectorInt.h"
#include "engine/render/RenderBackend.h"

struct SDL_Window;

namespace engine::gl {

class SdlGlWindow {
public:
    static std::unique_ptr<SdlGlWindow> Open(const WindowOptions& options, std::string& error);
    ~SdlGlWindow();

    // Handles window events (close, resize, F11, F3); every event goes to `hook` first.
    WindowEvents PollEvents(const std::function<void(const void*)>& hook);
    void Swap();
    Vector2Int drawableSize() const;
    // The refresh rate of the display the window is on, 0 when SDL does not know it.
    int displayRefreshRate() const;
    bool isGles() const { return gles_; }
    void ToggleFullscreen();
    void SetFullscreen(bool fullscreen);
    bool isFullscreen() const { return fullscreen_; }

private:
    SdlGlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool fullscreen_ = false;
};

}  // namespace engine::gl
