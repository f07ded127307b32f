#pragma once
// The OpenGL 3.3 core / ES 3.0 backend: uploads meshes and textures on first use (and again
// when their version moves), renders each camera pass (shadow map, sky, opaque instanced
// batches and voxel chunks, terrain, blended sprites and transparent meshes, particles),
// draws the statistics overlay and presents.
//
// Engine conventions reach GL unchanged except for one flip: engine meshes wind clockwise
// seen from the front, so GL's front face is GL_CW; screenshots are flipped to top-down rows.

#include <epoxy/gl.h>

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "engine/render/RenderBackend.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlText.h"
#include "engine/render/gl/SdlGlWindow.h"

namespace engine {
class Material;
class Mesh;
class Texture;
}  // namespace engine

namespace engine::gl {

class GlBackend final : public RenderBackend {
public:
    explicit GlBackend(std::unique_ptr<SdlGlWindow> window);
    ~GlBackend() override;

    bool isNull() const override { return false; }
    WindowEvents PollEvents() override { return window_->PollEvents(nativeEventHook); }
    Vector2Int drawableSize() const override { return window_->drawableSize(); }
    int displayRefreshRate() const override { return window_->displayRefreshRate(); }
    void Render(const RenderFrame& frame) override;
    void Flush() override;
    void Present() override;
    FrameStats lastFrameStats() const override { return stats_; }
    void RequestCapture() override { captureNext_ = true; }
    std::optional<Texture2D> CaptureScreen() override;
    std::optional<Texture2D> ReadRenderTexture(const RenderTexture& target) override;
    void ClearRenderTexture(const RenderTexture& target, const Color& color) override;
    void SetOverlayText(std::string text) override { overlay_ = std::move(text); }
    void SetFullscreen(bool fullscreen) override { window_->SetFullscreen(fullscreen); }
    bool isFullscreen() const override { return window_->isFullscreen(); }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        uint64_t version = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        uint64_t version = 0;
    };
    struct GpuTarget {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };

    GpuMesh* MeshFor(const Mesh& mesh);
    GLuint TextureFor(const Texture* texture);
    GpuTarget* TargetFor(const RenderTexture& target);
    // Makes (or remakes, at a new size) a colour texture and depth buffer to draw into.
    static bool MakeTarget(GpuTarget& gpu, int width, int height);
    static void FreeTarget(GpuTarget& gpu);
    // Where the cameras that draw to the window draw this frame: the window itself, or at a
    // lower resolution scale the scaled scene target, stretched onto the window afterwards.
    GLuint windowPassFbo_ = 0;
    Vector2Int windowPassSize_;
    void ReleaseFreed();

    void RenderPass(const RenderFrame& frame, const CameraPass& pass);
    void RenderShadowMap(const CameraPass& pass);
    void DrawSky(const RenderFrame& frame, const CameraPass& pass);
    void DrawBatches(const RenderFrame& frame, const CameraPass& pass, std::span<const DrawBatch> batches,
                     bool blended);
    void DrawTerrains(const RenderFrame& frame, const CameraPass& pass);
    void DrawParticles(const RenderFrame& frame, const CameraPass& pass);
    void DrawMesh(const Mesh& mesh, int subMesh, uint32_t firstInstance, uint32_t count);
    // Draws interface quads over the window's picture; returns the draw calls made.
    int DrawUi(const UiDrawList& list, Vector2Int size);
    void ApplyFrameUniforms(Program& program, const RenderFrame& frame, const CameraPass& pass);
    // The lit shader variant for a pass: its shadows and whether any spot or point light shines.
    int LitVariantFor(const RenderFrame& frame, const CameraPass& pass) const;
    // Whether the pass has fog, and where it starts, in metres from its camera (infinity without).
    static bool FogOn(const RenderFrame& frame, const CameraPass& pass);
    static float FogStart(const RenderFrame& frame, const CameraPass& pass);

    std::unique_ptr<SdlGlWindow> window_;
    ProgramSet programs_;
    GlText text_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::unordered_map<uint64_t, GpuTarget> targets_;
    GLuint instanceVbo_ = 0;
    GLsizeiptr instanceCapacity_ = 0;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    GpuTarget sceneTarget_;  // the window's cameras at a resolution scale below 1
    GLuint whiteTexture_ = 0, puffTexture_ = 0;
    GLuint emptyVao_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0, quadIndices_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0;
    UiDrawList overlayList_;
    int quadIndexCapacity_ = 0;
    bool particlesReady_ = false;  // particles were drawn to the window once
    uint64_t passNumber_ = 0;      // counts the camera passes: programs set their uniforms once each

    FrameStats stats_;
    std::string overlay_;
    bool captureNext_ = false;
    std::optional<Texture2D> capture_;
};

}  // namespace engine::gl
