/*
 * Opens an SDL window with a GL context, turns SDL's event queue into a WindowEvents summary and
 * swaps the finished frames. Open makes the window first and the context on it, and hands over an
 * object only once both exist. From then on that object owns both, and its destructor releases
 * them and the video subsystem. The fullscreen flag is shared by the F11 key and the public
 * setters, and follows the window only when SDL accepts the switch.
 */
#include "engine/render/gl/SdlGlWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

// Looks only at the environment and contacts no display, so opening a window can still fail after
// a true result. A variable set to an empty string counts as unset.
bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

}  // namespace engine

namespace engine::gl {

namespace {

// Unset, empty and "0" are false; any other text is true, even "false".
bool Truthy(const char* value) { return value && *value && std::strcmp(value, "0") != 0; }

// SDL reads these attributes when the context is created. They persist between calls, so a second
// attempt has to set all three again.
SDL_GLContext MakeContext(SDL_Window* window, bool gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    return SDL_GL_CreateContext(window);
}

}  // namespace

std::unique_ptr<SdlGlWindow> SdlGlWindow::Open(const WindowOptions& options, std::string& error) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    const bool wantGles = Truthy(std::getenv("TESSVALE_GLES"));
    // The framebuffer format is fixed when the window is created, so these must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Landscape, resizable, high-DPI aware.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    bool gles = wantGles;
    SDL_GLContext context = MakeContext(window, gles);
    // The retry reuses the same window and happens only after a failed core attempt; if ES was
    // asked for, its failure is final.
    if (!context && !gles) {
        Log::Warn("No OpenGL 3.3 core context ({}); trying OpenGL ES 3.0", SDL_GetError());
        gles = true;
        context = MakeContext(window, gles);
    }
    if (!context) {
        error = std::string("cannot create a GL context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    // The swap interval applies to the current context, hence after SDL_GL_MakeCurrent. A refusal
    // is only logged, and the window works without vsync.
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0) Log::Debug("No vsync: {}", SDL_GetError());
    if (!options.vsync) SDL_GL_SetSwapInterval(0);

    // Every earlier failure cleans up by itself; from here the destructor does it.
    auto out = std::unique_ptr<SdlGlWindow>(new SdlGlWindow());
    out->window_ = window;
    out->context_ = context;
    out->gles_ = gles;
    out->fullscreen_ = options.fullscreen;
    return out;
}

// The context goes before the window it was made for, and the last call balances the
// SDL_InitSubSystem in Open.
SdlGlWindow::~SdlGlWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

WindowEvents SdlGlWindow::PollEvents(const std::function<void(const void*)>& hook) {
    WindowEvents events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The hook gets a pointer to the local SDL_Event, which the next turn of the loop
        // overwrites, so it must copy what it wants to keep.
        if (hook) hook(&event);
        switch (event.type) {
            case SDL_QUIT:
                events.quitRequested = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) events.quitRequested = true;
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) events.resized = true;
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    // If focus changes several times in one poll, the last change wins.
                    events.focusChanged = true;
                    events.focused = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                }
                break;
            case SDL_KEYDOWN:
                // Without this, holding F11 down would keep flipping the window in and out of
                // fullscreen.
                if (event.key.repeat) break;
                if (event.key.keysym.sym == SDLK_F11) {
                    ToggleFullscreen();
                    events.resized = true;
                }
                if (event.key.keysym.sym == SDLK_F3) events.toggleStats = true;
                break;
            default:
                break;
        }
    }
    return events;
}

void SdlGlWindow::ToggleFullscreen() { SetFullscreen(!fullscreen_); }

void SdlGlWindow::SetFullscreen(bool fullscreen) {
    if (fullscreen == fullscreen_) return;
    // The flag is updated only after success, so a failed switch can be tried again instead of
    // being taken for done.
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warn("Fullscreen switch failed: {}", SDL_GetError());
        return;
    }
    fullscreen_ = fullscreen;
}

void SdlGlWindow::Swap() { SDL_GL_SwapWindow(window_); }

int SdlGlWindow::displayRefreshRate() const {
    SDL_DisplayMode mode;
    if (!window_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

Vector2Int SdlGlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // At least 1 x 1, so a caller can divide by the height or size a render target even if SDL
    // reports zero.
    return {std::max(w, 1), std::max(h, 1)};
}

}  // namespace engine::gl
