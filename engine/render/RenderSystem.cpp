/*
 * Drives a frame in two halves. The start polls window events and passes quit, resize and focus on
 * to the engine; the end gathers the scene and interface into one frame and hands it to the
 * backend. A flag remembers a frame that was issued but not yet presented, and that frame is
 * settled before another is issued. Free functions at the end give the screen size, write PNG
 * files and register component types.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>
#include <stb_image_write.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Terrain.h"

namespace engine {

namespace {
double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()) {
    if (!isHeadless()) UpdateScreenSize();
}

RenderSystem::~RenderSystem() {
    // The last frame drawn is shown rather than dropped mid-drawing.
    PresentPendingFrame();
}

RenderSystem* RenderSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetSubsystem<RenderSystem>() : nullptr;
}

void RenderSystem::UpdateScreenSize() {
    // The system may be built before an engine or its platform services exist; the size is then
    // left for a later resize event to fill in.
    if (!Engine::HasCurrent()) return;
    auto* services = Engine::Current().GetSubsystem<PlatformServices>();
    if (!services) return;
    const Vector2Int size = backend_->drawableSize();
    services->device().screen.width = size.x;
    services->device().screen.height = size.y;
}

void RenderSystem::BeginFrame() {
    if (isHeadless()) return;
    const WindowEvents events = backend_->PollEvents();
    if (events.quitRequested) Engine::Current().Quit();
    if (events.resized) UpdateScreenSize();
    if (events.toggleStats) SetStatsOverlay(!statsOverlay_);
    if (events.focusChanged)
        if (auto* services = Engine::Current().GetSubsystem<PlatformServices>())
            services->device().focused = events.focused;
}

void RenderSystem::LateFrame() {
    if (isHeadless()) return;
    const double now = NowSeconds();
    // The negative start value marks the first frame, which has no earlier one to measure from and
    // only records its time.
    if (lastFrameStart_ >= 0.0) {
        frameTimes_.push_back((now - lastFrameStart_) * 1000.0);
        // Adding a 121st time drops the oldest, so the median follows recent frames.
        if (frameTimes_.size() > 120) frameTimes_.pop_front();
    }
    lastFrameStart_ = now;

    scene_.BuildFrame(frame_);
    if (uiBuilder_) uiBuilder_(frame_.ui, backend_->drawableSize());
    // This frame is not issued yet, so the draw call count shown comes from an earlier one.
    if (statsOverlay_)
        backend_->SetOverlayText(fmt::format("frames={} median_frame_ms={:.2f} draw_calls={}",
                                             Engine::Current().time().frameCount, MedianFrameMs(),
                                             backend_->lastFrameStats().drawCalls));
    // The previous frame was drawing while this one updated: it is shown, and finished,
    // before this one is issued.
    PresentPendingFrame();
    backend_->Render(frame_);
    if (captureNext_ || !pipelined_) {
        // A captured frame is shown (and read back) in its own frame, so the picture is the
        // state at the step that asked for it.
        if (captureNext_) backend_->RequestCapture();
        // One request covers one frame; the next returns to pipelining if that is on.
        captureNext_ = false;
        backend_->Present();
    } else {
        // Presenting waits until the next LateFrame, the destructor or a switch to unpipelined
        // drawing.
        backend_->Flush();
        framePending_ = true;
    }
}

void RenderSystem::PresentPendingFrame() {
    if (!framePending_) return;
    framePending_ = false;
    backend_->Present();
}

void RenderSystem::RequestScreenCapture() {
    if (isHeadless()) return;
    // Passed on once the frame still drawing is shown, so that it is not the one kept.
    captureNext_ = true;
}

void RenderSystem::SetPipelined(bool on) {
    pipelined_ = on;
    // A frame left in flight by the old mode is shown at once.
    if (!on) PresentPendingFrame();
}

void RenderSystem::SetStatsOverlay(bool on) {
    statsOverlay_ = on;
    // LateFrame sets the text only while the overlay is on, so the last line has to be cleared
    // here.
    if (!on) backend_->SetOverlayText("");
}

double RenderSystem::MedianFrameMs() const {
    if (frameTimes_.empty()) return 0.0;
    std::vector<double> sorted(frameTimes_.begin(), frameTimes_.end());
    // Works on a copy because the deque must stay in time order. Only the middle element needs its
    // sorted place; with 120 times that is index 60, the upper of the two middle ones.
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

Vector2Int CurrentScreenSize() {
    if (Engine::HasCurrent()) {
        // The size held by the platform services wins, raised to at least 1 so callers can divide
        // by it: 0 × 0 gives 1 × 1.
        if (auto* services = Engine::Current().GetSubsystem<PlatformServices>())
            return {std::max(1, services->device().screen.width), std::max(1, services->device().screen.height)};
        if (auto* system = Engine::Current().GetSubsystem<RenderSystem>()) return system->backend().drawableSize();
    }
    return {1280, 720};
}

bool WritePng(const Texture2D& image, const std::string& file, std::string& error) {
    if (image.empty()) {
        error = "the picture is empty";
        return false;
    }
    // Four bytes a pixel with no padding between rows, so a picture 256 wide has a stride of 1024.
    if (!stbi_write_png(file.c_str(), image.width(), image.height(), 4, image.pixels().data(), image.width() * 4)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>();
    registry.Register<MeshFilter>();
    registry.Register<MeshRenderer>();
    registry.Register<Light>();
    registry.Register<SpriteRenderer>();
    registry.Register<ParticleSystem>();
    registry.Register<Terrain>();
}

}  // namespace engine
