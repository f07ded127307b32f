/*
 * Draws a frame's camera passes and interface with OpenGL or OpenGL ES, keeping GPU copies of
 * meshes, textures and render targets that are made on first use and keyed by resource id.
 * `Render` frees the copies of released resources, uploads the frame's instance data to one shared
 * buffer, then runs the passes, the stretch to the window and the interface. Within a pass the
 * order is shadow map, opaque batches, terrain, sky, translucent batches, particles. `DrawMesh` is
 * the common end of the mesh paths and reads the shared instance buffer, so that upload must come
 * before the passes.
 */
#include "engine/render/gl/GlBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MipChain.h"
#include "engine/render/Texture.h"

namespace engine {

// Opens the window before building the backend, because the backend's constructor calls GL
// straight away and needs a current context. Returns null when the window cannot be opened;
// `error` is handed to `Open` for the reason.
std::unique_ptr<RenderBackend> CreateGlBackend(const WindowOptions& options, std::string& error) {
    auto window = gl::SdlGlWindow::Open(options, error);
    if (!window) return nullptr;
    return std::make_unique<gl::GlBackend>(std::move(window));
}

}  // namespace engine

namespace engine::gl {

namespace {

// GL takes offsets into the bound buffer as pointers.
const void* BufferOffset(size_t bytes) {
    // With a buffer bound to the target, GL reads the pointer argument as a byte offset into that
    // buffer, so the value is not an address and must not be dereferenced.
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's own convention
}

// 1024 texels over the shadowed slice of the view (about 6 cm each at the game's 40 m).
constexpr int kShadowMapSize = ShadowInfo::kMapSize;
// Position 3, normal 3, texture coordinate 2 and colour 4 floats, 48 bytes in all. `MeshFor` packs
// its vertices in this order and sets its attribute sizes to match; the three must change
// together.
constexpr GLsizei kVertexStride = 12 * sizeof(float);

// Uploads the levels below the bound texture's first, halved on the CPU (MipChain.h).
void UploadMipLevels(int width, int height, GLint internalFormat, GLenum format, int channels, const void* texels) {
    // Works on whichever texture is bound to the active unit. `levels` starts one below the full
    // picture, which is why entry i goes to GL level i + 1.
    const std::vector<MipLevel> levels = MipLevelsBelow(width, height, channels, static_cast<const uint8_t*>(texels));
    // Rows are packed without padding. Under GL's default alignment of 4, a one-channel row 2
    // texels wide would be read as 4 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, GLint(i + 1), internalFormat, levels[i].width, levels[i].height, 0, format,
                     GL_UNSIGNED_BYTE, levels[i].texels.data());
    // 4 is GL's default and what the RGBA uploads elsewhere assume, so it is put back here.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL treats a mipmapped texture as incomplete unless its levels reach the stated maximum. With
    // a full chain below a 4x4 picture (2x2 and 1x1) there are two entries, so the highest level
    // is 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()));
}

// Mipmapped textures sample the nearest level, bilinearly: blending two levels doubles the
// texture work of every pixel in a software rasteriser and does not show on the game's
// noisy ground textures.
GLuint MakeTexture(int width, int height, const void* rgba, bool mipmaps, bool repeat) {
    // The new texture stays bound to the active unit on return. `MakeAlphaTexture` and the
    // point-filter case in `TextureFor` set further parameters on it without binding it again.
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // A null `rgba` reserves storage with undefined contents, as `MakeTarget` does for a colour
    // attachment that is cleared or drawn later.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // Without pixels there is nothing to halve, so a null picture gets no lower levels whatever
    // `mipmaps` says.
    if (mipmaps && rgba) UploadMipLevels(width, height, GL_RGBA8, GL_RGBA, 4, rgba);
    return id;
}

// A white picture whose alpha alone varies, kept as one byte a texel (a quarter of the memory)
// and sampled as white with that alpha.
GLuint MakeAlphaTexture(int width, int height, const std::vector<uint8_t>& alpha, bool mipmaps, bool repeat) {
    // Borrows `MakeTexture` for the id, wrap mode and linear filters; its 1x1 storage is replaced
    // by the one-channel upload just below.
    const GLuint id = MakeTexture(1, 1, nullptr, false, repeat);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The swizzle makes a sample read as (1, 1, 1, stored byte), so shaders treat this texture
    // like an RGBA one. A stored 128 comes out as white with alpha of about 0.5.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    // `MakeTexture` was told there are no mipmaps, since it had no pixels to halve, so the filter
    // and the lower levels are set here from the alpha bytes.
    if (mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        UploadMipLevels(width, height, GL_R8, GL_RED, 1, alpha.data());
    }
    return id;
}

// The alpha of every texel of a picture.
std::vector<uint8_t> AlphaOf(const Texture2D& image) {
    const std::vector<uint8_t>& rgba = image.pixels();
    std::vector<uint8_t> alpha(rgba.size() / 4);
    // Alpha is the fourth byte of a texel: texel 2 takes byte 2 * 4 + 3 = 11.
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[i * 4 + 3];
    return alpha;
}

// Rows read from GL run bottom-up; pictures run top-down.
Texture2D ReadBack(int width, int height, std::string name) {
    // Reads from whatever framebuffer is bound for reading, so the caller binds the window or the
    // target first. The read also waits for GL to finish the drawing it depends on, which makes it
    // costly in the middle of play.
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<uint8_t> flipped(rows.size());
    const size_t stride = size_t(width) * 4;
    // Swaps the row order while copying: with a height of 3, output row 0 comes from GL's row 2
    // and output row 2 from GL's row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + size_t(y) * stride, rows.data() + size_t(height - 1 - y) * stride, stride);
    return Texture2D(width, height, std::move(flipped), std::move(name));
}

// The mesh colour channels a lit draw interpolates: none where the material ignores the
// colours; four for translucent colours in a blended draw; otherwise one (greys, white or no
// colours) or three for the flat program, three for the per-pixel one. A new program costs the
// frame that first needs it its code (tens of ms on software GL), so the colour kinds share
// programs by kind of draw: voxel chunks gain their greys at the first cut, the dozer's load of
// dirt its colours when it first appears, and neither needs a new program then.
int ColorChannels(const Material* material, const Mesh& mesh, bool blended, bool flat) {
    // Comes first because a material that ignores vertex colours needs no channels whatever the
    // mesh holds. A null material counts as one that uses them.
    if (material && !material->vertexColors()) return 0;
    switch (mesh.colorKind()) {
        case MeshColors::None:
        case MeshColors::Grey:
            return flat ? 1 : 3;
        case MeshColors::Rgb:
            return 3;
        case MeshColors::Rgba:
            break;
    }
    // Reached for translucent colours alone. An opaque draw has no use for their alpha, so it
    // takes 3 channels and shares the program of the plain coloured meshes.
    return blended ? 4 : 3;
}

// The highlight's falloff ((1 - e (1 - n.h) / 8)^8 with e = 8 + 120 smoothness) and colour.
void SetSpecular(Program& p, const RenderFrame& frame, float smoothness) {
    // Without a sun the highlight's colour is black, which switches it off without needing another
    // program.
    const Color sun = frame.hasSun ? frame.sun.color : Color::Black();
    const float strength = smoothness * 0.6f;
    // The first component is e / 8, worked out here once per draw instead of per pixel. Smoothness
    // 0.5 gives e = 68, so 8.5 is sent, and the sun's colour is scaled by 0.3.
    glUniform4f(p.Uniform("uSpecular"), (8.0f + 120.0f * smoothness) * 0.125f, sun.r * strength, sun.g * strength,
                sun.b * strength);
}

// These helpers write to the program in use, so `Use` must have been called on the program that
// `location` came from.
void SetColor(GLint location, const Color& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
void SetVec3(GLint location, const Vector3& v) { glUniform3f(location, v.x, v.y, v.z); }
void SetRgb(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

GlBackend::GlBackend(std::unique_ptr<SdlGlWindow> window) : window_(std::move(window)) {
    // Starts the record of released resource ids that `ReleaseFreed` drains, before a GPU copy
    // exists that could need freeing. The destructor turns it off again.
    GpuResource::SetReleaseTracking(true);
    Log::Info("Renderer: {} ({}){}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)), window_->isGles() ? ", OpenGL ES" : "");
    // A failed shader does not stop the start-up: the draw methods check `valid()` on their
    // program and skip what they cannot draw.
    if (!programs_.Build(window_->isGles())) Log::Error("Some shaders failed; objects using them are skipped");

    glGenBuffers(1, &instanceVbo_);
    // The sky triangle has no vertex data, but a core profile refuses to draw without a vertex
    // array bound, so an empty one is kept for it.
    glGenVertexArrays(1, &emptyVao_);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Stands in wherever a texture is missing or cannot be used. `DrawBatches` also compares
    // against this id to tell whether a draw is textured at all.
    whiteTexture_ = MakeTexture(1, 1, white, false, true);
    // The default particle: a soft round puff.
    constexpr int kPuff = 64;
    std::vector<uint8_t> puff(size_t(kPuff) * kPuff * 4);
    for (int y = 0; y < kPuff; ++y)
        for (int x = 0; x < kPuff; ++x) {
            // Texel centres mapped to -1..1: x = 0 gives about -0.984 and x = 31 about -0.016, so
            // the puff is centred between the middle texels.
            const float dx = (float(x) + 0.5f) / kPuff * 2.0f - 1.0f, dy = (float(y) + 0.5f) / kPuff * 2.0f - 1.0f;
            // In the corners the distance exceeds 1. Clamping it gives them alpha 0 and keeps the
            // base of `pow` from going negative, which would yield NaN.
            const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            // Fades from the centre to nothing at the rim. Halfway out, 0.5^1.6 is about 0.33, an
            // alpha byte of 84.
            const float a = std::pow(1.0f - d, 1.6f);
            uint8_t* p = &puff[(size_t(y) * kPuff + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(a * 255.0f));
        }
    puffTexture_ = MakeTexture(kPuff, kPuff, puff.data(), true, false);

    // Shadow map: a depth texture the sampler compares and filters (GL 3.3 and ES 3 alike).
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With comparison on, a sample returns how far the reference depth passes the test instead of
    // the stored depth, and linear filtering blends the results of neighbouring texels. The shader
    // has to read it through a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // The framebuffer has no colour attachment, so drawing to and reading from colour are both
    // turned off; some drivers would otherwise report it incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Shadow map framebuffer incomplete: shadows are off");
        glDeleteFramebuffers(1, &shadowFbo_);
        // A zero id is the sign that shadows are unavailable. `RenderPass` and `LitVariantFor`
        // both test it, so the map is not drawn and the lit programs without shadows are chosen.
        shadowFbo_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glGenBuffers(1, &quadIndices_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Particle vertices are 9 floats: position 3, texture coordinate 2, colour 4.
    // `ParticleDraw::vertices` must follow this layout, four vertices to a quad.
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, BufferOffset(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, BufferOffset(5 * sizeof(float)));
    // The element buffer binding is stored in the vertex array, so it must be made while
    // `particleVao_` is bound. `DrawParticles` can then draw by index without binding it again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glBindVertexArray(0);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // The offsets below require `UiVertex` to begin with 2 floats of position, 2 of texture
    // coordinate and 4 of colour. Added trailing fields would be stepped over by the stride;
    // reordered ones would be misread.
    const GLsizei uiStride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, BufferOffset(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, BufferOffset(4 * sizeof(float)));
    glBindVertexArray(0);

    // The path stays empty when no engine is running, and the text renderer is still initialised
    // with it.
    std::filesystem::path assets;
    if (Engine::HasCurrent()) assets = Engine::Current().options().assetsPath;
    text_.Init(assets);
}

// The GL deletes need the context, which belongs to `window_`; as a member, the window is
// destroyed after this body has run.
GlBackend::~GlBackend() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& [id, t] : targets_) FreeTarget(t);
    FreeTarget(sceneTarget_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteTextures(1, &puffTexture_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteTextures(1, &shadowTexture_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteBuffers(1, &quadIndices_);
    GpuResource::SetReleaseTracking(false);
}

// Frees the GPU copies of resources that have gone away since the last call. It runs at the start
// of `Render`, on the thread that draws, so destroying a mesh or texture elsewhere needs no GL
// call of its own.
void GlBackend::ReleaseFreed() {
    for (uint64_t id : GpuResource::TakeReleased()) {
        // The released list carries bare ids with no kind, so each id is looked up in the three
        // maps. One that was never uploaded is in none of them and is passed over.
        if (auto it = meshes_.find(id); it != meshes_.end()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            meshes_.erase(it);
        }
        if (auto it = textures_.find(id); it != textures_.end()) {
            glDeleteTextures(1, &it->second.id);
            textures_.erase(it);
        }
        if (auto it = targets_.find(id); it != targets_.end()) {
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteTextures(1, &it->second.color);
            glDeleteRenderbuffers(1, &it->second.depth);
            targets_.erase(it);
        }
    }
}

// Returns the GPU copy of a mesh, uploading it again when its version has changed. Must be called
// before the caller binds its own vertex array, because an upload ends with none bound.
GlBackend::GpuMesh* GlBackend::MeshFor(const Mesh& mesh) {
    GpuMesh& gpu = meshes_[mesh.resourceId()];
    if (gpu.version == mesh.version()) return &gpu;
    if (!mesh.IsValid()) {
        if (gpu.version != mesh.version())
            Log::Error("Mesh '{}' has triangles that point past its vertices; not drawn", mesh.name);
        gpu.version = mesh.version();
        return nullptr;
    }
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        // Attributes 0 to 3 are position, normal, texture coordinate and colour, at byte offsets
        // 0, 12, 24 and 32 of the interleaved vertex.
        const GLint sizes[4] = {3, 3, 2, 4};
        size_t offset = 0;
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, kVertexStride, BufferOffset(offset));
            offset += size_t(sizes[i]) * sizeof(float);
        }
        // Attributes 4 to 7 carry the instance's matrix and 8 its tint. The divisor of 1 moves
        // them on once per instance instead of once per vertex; their pointers are set in
        // `DrawMesh`, as they depend on the batch.
        for (GLuint i = 4; i <= 8; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    } else {
        // The vertex array brings back this mesh's element buffer, so the index upload below goes
        // into the right one.
        glBindVertexArray(gpu.vao);
    }
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& c = mesh.colors();
    std::vector<float> data;
    data.reserve(v.size() * 12);
    for (size_t i = 0; i < v.size(); ++i) {
        // The optional arrays may be shorter than the positions or empty. Missing entries become
        // an upward normal, a zero texture coordinate and white, so the layout is the same for all
        // meshes.
        const Vector3 normal = i < n.size() ? n[i] : Vector3::Up();
        const Vector2 t = i < uv.size() ? uv[i] : Vector2{0.0f, 0.0f};
        const Color color = i < c.size() ? c[i] : Color::White();
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, normal.x, normal.y, normal.z, t.x, t.y, color.r, color.g,
                                 color.b, color.a});
    }
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.triangles().size() * sizeof(uint32_t)),
                 mesh.triangles().data(), GL_STATIC_DRAW);
    // Unbinding keeps a later element buffer binding from being recorded in this mesh's vertex
    // array.
    glBindVertexArray(0);
    gpu.version = mesh.version();
    return &gpu;
}

// Returns a GL texture ready to bind, uploading it if its version has changed. Null, empty or
// unusable pictures give the white texture. An upload binds to the active texture unit, so callers
// select the unit they mean to use beforehand.
GLuint GlBackend::TextureFor(const Texture* texture) {
    if (!texture) return whiteTexture_;
    if (texture->isRenderTexture()) {
        GpuTarget* target = TargetFor(static_cast<const RenderTexture&>(*texture));
        return target ? target->color : whiteTexture_;
    }
    // A picture whose pixels were let go of looks empty too, but it can be brought back below, so
    // it is not turned away here.
    if (!texture->pixelsReleased() && texture->image().empty()) return whiteTexture_;
    GpuTexture& gpu = textures_[texture->resourceId()];
    if (gpu.version == texture->version()) return gpu.id;
    // An alpha-only picture that has been let go of is uploaded from its alpha alone, never
    // made whole again.
    std::vector<uint8_t> alpha;
    if (texture->alphaOnly && texture->alphaSource && texture->pixelsReleased())
        alpha = texture->alphaSource();
    else
        texture->RestorePixels();  // let go after an upload, maybe by another backend
    const int width = texture->width(), height = texture->height();
    if (texture->alphaOnly && alpha.empty()) alpha = AlphaOf(texture->image());
    // An alpha picture needs exactly one byte per texel, as GL would otherwise read past the end
    // of the array. `gpu.version` is left alone on this path, so the upload is tried again at the
    // next use.
    if (texture->alphaOnly ? alpha.size() != size_t(width) * size_t(height) || alpha.empty() : texture->image().empty())
        return whiteTexture_;
    // Size, format and filter may all have changed with the version, so the old texture is
    // replaced instead of being updated in place.
    if (gpu.id) glDeleteTextures(1, &gpu.id);
    const bool mipmaps = texture->filterMode() == FilterMode::Trilinear;
    const bool repeat = texture->wrapMode() == TextureWrapMode::Repeat;
    gpu.id = texture->alphaOnly ? MakeAlphaTexture(width, height, alpha, mipmaps, repeat)
                                : MakeTexture(width, height, texture->image().pixels().data(), mipmaps, repeat);
    if (texture->filterMode() == FilterMode::Point) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gpu.version = texture->version();
    // The pixels have been handed to GL by now, so the copy in main memory can go. A later upload
    // gets them back through `RestorePixels` or `alphaSource`.
    texture->ReleasePixels();
    return gpu.id;
}

void GlBackend::FreeTarget(GpuTarget& gpu) {
    // The framebuffer id marks a target as made. Resetting the struct afterwards clears it, so
    // freeing twice does nothing the second time.
    if (!gpu.fbo) return;
    glDeleteFramebuffers(1, &gpu.fbo);
    glDeleteTextures(1, &gpu.color);
    glDeleteRenderbuffers(1, &gpu.depth);
    gpu = {};
}

// Replaces whatever `gpu` held with a colour texture and a depth buffer of the given size. The new
// framebuffer is left bound, even when it is incomplete; `TargetFor` relies on that to clear it,
// and callers bind another one when done.
bool GlBackend::MakeTarget(GpuTarget& gpu, int width, int height) {
    FreeTarget(gpu);
    gpu.width = width;
    gpu.height = height;
    gpu.color = MakeTexture(gpu.width, gpu.height, nullptr, false, false);
    glGenRenderbuffers(1, &gpu.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, gpu.width, gpu.height);
    glGenFramebuffers(1, &gpu.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Returns the framebuffer of a render texture, making it on first use or when its size has
// changed. A remade target loses its picture and starts out in the texture's `clearedTo` colour.
GlBackend::GpuTarget* GlBackend::TargetFor(const RenderTexture& target) {
    GpuTarget& gpu = targets_[target.resourceId()];
    if (gpu.fbo && gpu.width == target.width() && gpu.height == target.height()) return &gpu;
    const bool complete = MakeTarget(gpu, target.width(), target.height());
    const Color c = target.clearedTo();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("Render texture '{}' ({}x{}) cannot be drawn into", target.name, gpu.width, gpu.height);
        // Dropping the entry means the next use tries again from nothing.
        targets_.erase(target.resourceId());
        return nullptr;
    }
    return &gpu;
}

// Draws one whole frame but does not show it; `Present` does that.
void GlBackend::Render(const RenderFrame& frame) {
    ReleaseFreed();
    stats_ = {};
    // All instance data of the frame in one upload.
    const GLsizeiptr bytes = GLsizeiptr(frame.instances.size() * sizeof(InstanceData));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Growing to at least double keeps a slowly rising instance count from reallocating each
    // frame: from 100 KB, a need of 120 KB gives 200 KB. The buffer does not shrink.
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max<GLsizeiptr>(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, frame.instances.data());
    stats_.instances = int(frame.instances.size());

    // Front faces wind clockwise here, the opposite of GL's default. Culling in the colour and
    // shadow passes depends on this.
    glFrontFace(GL_CW);
    const Vector2Int size = window_->drawableSize();
    // Below a resolution scale of 1 the window's cameras draw fewer pixels into the scene
    // target, which is then stretched over the window; the interface stays sharp.
    const float scale = std::clamp(frame.resolutionScale, 0.25f, 1.0f);
    // At 1920x1080 a scale of 0.5 gives 960x540. The lower bound of 1 matters for tiny windows: 1
    // pixel at 0.25 rounds to 0, which is no valid target size.
    const Vector2Int scaled{std::max(1, int(std::lround(float(size.x) * scale))),
                            std::max(1, int(std::lround(float(size.y) * scale)))};
    // Framebuffer 0 is the window itself. These defaults hold at full resolution and when the
    // scene target cannot be made.
    windowPassFbo_ = 0;
    windowPassSize_ = size;
    if (scaled.x < size.x || scaled.y < size.y) {
        const bool ready = sceneTarget_.fbo && sceneTarget_.width == scaled.x && sceneTarget_.height == scaled.y;
        if (ready || MakeTarget(sceneTarget_, scaled.x, scaled.y)) {
            windowPassFbo_ = sceneTarget_.fbo;
            windowPassSize_ = scaled;
        } else {
            Log::Error("The {}x{} scene target cannot be drawn into: drawing at the full resolution", scaled.x,
                       scaled.y);
            FreeTarget(sceneTarget_);
        }
        // `MakeTarget` leaves its framebuffer bound, so the window is bound again whichever branch
        // ran.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (sceneTarget_.fbo) {
        // Back at full resolution, the scene target's memory is given up.
        FreeTarget(sceneTarget_);
    }
    bool windowDrawn = false;
    for (const CameraPass& pass : frame.passes) {
        RenderPass(frame, pass);
        windowDrawn |= pass.target == nullptr;
    }
    if (windowDrawn && windowPassFbo_) {
        // Stretches the finished scene over the window. It has to come after the last window pass,
        // since several cameras may build up one picture, and before the interface, which is drawn
        // straight to the window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, windowPassFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, windowPassSize_.x, windowPassSize_.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    stats_.sceneWidth = windowPassSize_.x;
    stats_.sceneHeight = windowPassSize_.y;
    if (!windowDrawn) {
        // No camera draws to the window: show a plain background rather than stale pixels.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The interface over the scene, then the statistics line over everything.
    stats_.drawCalls += DrawUi(frame.ui, size);
    if (!overlay_.empty()) {
        overlayList_.Clear();
        // The text grows with the window's height: 1080 pixels give a scale of 1.5, while 720 or
        // fewer stay at 1.
        text_.Append(overlayList_, overlay_, size.x, size.y, std::max(1.0f, float(size.y) / 720.0f));
        stats_.drawCalls += DrawUi(overlayList_, size);
    }
}

// Draws a list over the window at full resolution and returns how many draw calls that took. It
// leaves blending on and the depth test off; `RenderPass` sets both for itself.
int GlBackend::DrawUi(const UiDrawList& list, Vector2Int size) {
    Program& program = programs_.ui;
    if (list.empty() || !program.valid()) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    program.Use();
    glUniform2f(program.Uniform("uScreen"), float(size.x), float(size.y));
    glUniform1i(program.Uniform("uMainTex"), 0);
    // `TextureFor` may upload inside the loop and binds to the active unit, so unit 0 is selected
    // first.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UiVertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    int draws = 0;
    for (const UiBatch& batch : list.batches) {
        if (!batch.vertexCount) continue;
        glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture));
        glDrawArrays(GL_TRIANGLES, GLint(batch.firstVertex), GLsizei(batch.vertexCount));
        ++draws;
    }
    glBindVertexArray(0);
    // Clears obey the depth mask, so leaving it off would keep a later depth clear from having any
    // effect.
    glDepthMask(GL_TRUE);
    return draws;
}

void GlBackend::Flush() { glFlush(); }

void GlBackend::Present() {
    // The capture is taken before the swap, because the back buffer's contents are undefined
    // afterwards. It therefore shows the interface and statistics line too.
    if (captureNext_) {
        captureNext_ = false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const Vector2Int size = window_->drawableSize();
        capture_ = ReadBack(size.x, size.y, "Screenshot");
    }
    window_->Swap();
    // Wait for the frame: keeps latency to one frame on drivers that queue without limit
    // (software GL off-screen) and makes measured frame times include the drawing.
    glFinish();
}

std::optional<Texture2D> GlBackend::CaptureScreen() {
    auto out = std::move(capture_);
    // A moved-from optional still counts as holding a value, so without the reset a second call
    // would return an emptied picture instead of nothing.
    capture_.reset();
    return out;
}

std::optional<Texture2D> GlBackend::ReadRenderTexture(const RenderTexture& target) {
    // A target that has not been drawn yet is made here, and the picture is then its plain clear
    // colour.
    GpuTarget* gpu = TargetFor(target);
    if (!gpu) return std::nullopt;
    glBindFramebuffer(GL_FRAMEBUFFER, gpu->fbo);
    Texture2D image = ReadBack(gpu->width, gpu->height, target.name);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return image;
}

void GlBackend::ClearRenderTexture(const RenderTexture& target, const Color& color) {
    GpuTarget* gpu = TargetFor(target);
    if (!gpu) return;
    glBindFramebuffer(GL_FRAMEBUFFER, gpu->fbo);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Sends what stays the same for a whole pass: camera, sun, ambient light, fog, local lights and
// shadow settings. The program must already be in use. Values per draw are set by the callers.
void GlBackend::ApplyFrameUniforms(Program& p, const RenderFrame& frame, const CameraPass& pass) {
    const Matrix4x4 viewProj = pass.projection * pass.view;
    glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, viewProj.Data());
    SetVec3(p.Uniform("uCameraPos"), pass.position);
    // With no sun its colour is black, and a fixed downward direction avoids normalising a
    // meaningless vector.
    SetVec3(p.Uniform("uSunDir"), frame.hasSun ? frame.sun.direction.Normalized() : Vector3(0, -1, 0));
    SetRgb(p.Uniform("uSunColor"), frame.hasSun ? frame.sun.color : Color::Black());
    SetRgb(p.Uniform("uAmbientSky"), frame.ambientSky);
    SetRgb(p.Uniform("uAmbientGround"), frame.ambientGround);
    SetRgb(p.Uniform("uFogColor"), pass.background);
    const bool fog = FogOn(frame, pass);
    // Fog is pulled in to fit the far plane, so that geometry is fully fogged where it is cut off.
    // With fog from 100 to 300 and a far clip of 150, it runs from 75 to 150.
    const float fogStart = std::min(frame.fogStart, pass.farClip * 0.5f);
    const float fogEnd = std::min(frame.fogEnd, pass.farClip);
    // Sends the inverse of the fog's width, so the shader can multiply. The lower limit avoids a
    // division by zero when start and end meet.
    glUniform3f(p.Uniform("uFog"), fog ? 1.0f : 0.0f, fogStart, 1.0f / std::max(fogEnd - fogStart, 1e-3f));
    const int count = int(std::min<size_t>(frame.localLights.size(), RenderFrame::kMaxLocalLights));
    glUniform1i(p.Uniform("uLocalCount"), count);
    // Room for four lights of four floats, matching the count of 4 in the uploads below.
    // `kMaxLocalLights` must not exceed that. Unused slots stay zero, and `uLocalCount` tells how
    // many are filled.
    float pos[16] = {}, dir[16] = {}, col[16] = {};
    for (int i = 0; i < count; ++i) {
        const LightInfo& l = frame.localLights[size_t(i)];
        const Vector3 d = l.direction.Normalized();
        // Range and cone width are sent as inverses as well: a range of 10 becomes 0.1. The limits
        // keep a zero range, or equal inner and outer angles, from dividing by zero.
        const float p4[4] = {l.position.x, l.position.y, l.position.z, 1.0f / std::max(l.range, 1e-6f)};
        const float d4[4] = {d.x, d.y, d.z, l.cosOuter};
        const float c4[4] = {l.color.r, l.color.g, l.color.b, 1.0f / std::max(l.cosInner - l.cosOuter, 1e-4f)};
        std::memcpy(pos + size_t(i) * 4, p4, sizeof p4);
        std::memcpy(dir + size_t(i) * 4, d4, sizeof d4);
        std::memcpy(col + size_t(i) * 4, c4, sizeof c4);
    }
    glUniform4fv(p.Uniform("uLightPos"), 4, pos);
    glUniform4fv(p.Uniform("uLightDir"), 4, dir);
    glUniform4fv(p.Uniform("uLightColor"), 4, col);
    glUniformMatrix4fv(p.Uniform("uShadowMatrix"), 1, GL_FALSE, pass.shadow.lightViewProjection.Data());
    glUniform3f(p.Uniform("uShadowParams"), float(kShadowMapSize), pass.shadow.strength, 1.0f / float(kShadowMapSize));
    glUniform1i(p.Uniform("uMainTex"), 0);
    // Unit 5 is where `RenderPass` binds the shadow map, clear of unit 0 for the main texture and
    // units 1 to 4 for terrain layers.
    glUniform1i(p.Uniform("uShadowMap"), 5);
}

bool GlBackend::FogOn(const RenderFrame& frame, const CameraPass& pass) {
    // Fog fades geometry into the background, so it is kept to passes that draw a sky of that
    // colour.
    return frame.fog && pass.clearFlags == CameraClearFlags::Skybox;
}

float GlBackend::FogStart(const RenderFrame& frame, const CameraPass& pass) {
    // Infinity when there is no fog, so that no distance lies beyond its start and `DrawBatches`
    // can choose fog-free programs by one comparison. The fogged case must use the same formula as
    // `ApplyFrameUniforms`.
    return FogOn(frame, pass) ? std::min(frame.fogStart, pass.farClip * 0.5f) : std::numeric_limits<float>::infinity();
}

int GlBackend::LitVariantFor(const RenderFrame& frame, const CameraPass& pass) const {
    const ShadowMode shadows = !(pass.shadow.enabled && shadowFbo_) ? ShadowMode::None
                               : pass.shadow.soft                   ? ShadowMode::Soft
                                                                    : ShadowMode::Hard;
    return LitVariant(shadows, !frame.localLights.empty());
}

void GlBackend::RenderPass(const RenderFrame& frame, const CameraPass& pass) {
    // Comes before the pass binds its target, because drawing the shadow map changes the
    // framebuffer and the viewport.
    if (pass.shadow.enabled && shadowFbo_) RenderShadowMap(pass);
    int width = 0, height = 0;
    if (pass.target) {
        GpuTarget* target = TargetFor(*pass.target);
        if (!target) return;
        glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
        width = target->width;
        height = target->height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, windowPassFbo_);
        width = windowPassSize_.x;
        height = windowPassSize_.y;
    }
    glViewport(0, 0, width, height);
    // Set before the clear, as a depth clear has no effect while depth writes are off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    switch (pass.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // Back to unit 0 so that uploads during the draws do not take the shadow map's place on unit
    // 5.
    glActiveTexture(GL_TEXTURE0);
    // A new number makes `FirstUseIn` true once for a program in this pass, so `DrawBatches` sends
    // the pass's uniforms on its first use alone.
    ++passNumber_;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Software GL rasterises what was flushed on its own threads while this thread goes on
    // shading vertices and binning the rest: the voxel ground, most of the pixels, and what
    // stands in front of it start early.
    const std::span<const DrawBatch> opaque(pass.opaque);
    // Limited to the batches that exist, since `first` and `subspan` require a count within the
    // span.
    const size_t earlyDraws = std::min(pass.earlyDraws, opaque.size());
    DrawBatches(frame, pass, opaque.first(earlyDraws), false);
    if (earlyDraws > 0 && earlyDraws < opaque.size()) glFlush();
    DrawBatches(frame, pass, opaque.subspan(earlyDraws), false);
    DrawTerrains(frame, pass);
    // The sky after the opaque draws, at the far plane behind them: only the pixels nothing
    // covers are shaded.
    if (pass.clearFlags == CameraClearFlags::Skybox) DrawSky(frame, pass);

    glEnable(GL_BLEND);
    // Colour blends by alpha, while the target's own alpha uses a factor of 1 for the source.
    // Drawing alpha 0.5 over an opaque pixel then gives 0.5 + 1 * 0.5 = 1; with the colour factors
    // it would drop to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Translucent surfaces are still hidden by nearer opaque ones but write no depth, so they do
    // not cut out others drawn after them.
    glDepthMask(GL_FALSE);
    DrawBatches(frame, pass, pass.transparent, true);
    DrawParticles(frame, pass);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

// Fills the shared shadow map from the sun's view. The map is drawn over in the next pass with
// shadows, so it is valid just for the pass that follows.
void GlBackend::RenderShadowMap(const CameraPass& pass) {
    Program& program = programs_.shadow;
    if (!program.valid()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    // Pushes the stored depth away from the light, more on steep slopes. Without it, rounding
    // would make lit surfaces shadow themselves in stripes.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    program.Use();
    glUniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, pass.shadow.lightViewProjection.Data());
    for (const DrawBatch& batch : pass.shadow.casters) {
        if (!batch.mesh) continue;
        // Closed surfaces (voxel chunks) cast from their sun-facing side only.
        if (batch.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        DrawMesh(*batch.mesh, batch.subMesh, batch.firstInstance, batch.instanceCount);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlBackend::DrawSky(const RenderFrame& frame, const CameraPass& pass) {
    Program& p = programs_.sky;
    if (!p.valid()) return;
    p.Use();
    // Turns screen positions back into world positions, from which the shader can find the view
    // direction of a pixel.
    const Matrix4x4 inverse = (pass.projection * pass.view).Inverse();
    glUniformMatrix4fv(p.Uniform("uInvViewProj"), 1, GL_FALSE, inverse.Data());
    SetVec3(p.Uniform("uCameraPos"), pass.position);
    const Color horizon = pass.background;
    // The top of the sky is derived from the background: red and green are darkened more than
    // blue, which shifts it bluer. A white horizon gives (0.55, 0.72, 1), with blue capped at 1.
    const Color zenith{horizon.r * 0.55f, horizon.g * 0.72f, std::min(1.0f, horizon.b * 0.98f + 0.04f)};
    SetRgb(p.Uniform("uHorizon"), horizon);
    SetRgb(p.Uniform("uZenith"), zenith);
    SetRgb(p.Uniform("uGround"), Color::Lerp(horizon, frame.ambientGround, 0.5f));
    SetVec3(p.Uniform("uSunDir"), frame.hasSun ? frame.sun.direction.Normalized() : Vector3(0, -1, 0));
    SetRgb(p.Uniform("uSunColor"), frame.hasSun ? frame.sun.color : Color::Black());
    glEnable(GL_DEPTH_TEST);
    // The cleared depth is exactly the far plane's, so a sky drawn there passes with "less or
    // equal" and would fail with "less".
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    // One triangle with no attributes; the shader has to place its corners from the vertex number.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Draws `count` instances of one submesh, taking their data from `firstInstance` on in the frame's
// instance buffer. Any index outside the submesh range, such as -1, draws the whole mesh, which
// lets a chunk cast its shadow in one draw.
void GlBackend::DrawMesh(const Mesh& mesh, int subMesh, uint32_t firstInstance, uint32_t count) {
    GpuMesh* gpu = MeshFor(mesh);
    if (!gpu || count == 0) return;
    uint32_t start = 0, indexCount = uint32_t(mesh.triangles().size());
    if (subMesh >= 0 && subMesh < mesh.subMeshCount()) {
        start = mesh.GetSubMesh(subMesh).indexStart;
        indexCount = mesh.GetSubMesh(subMesh).indexCount;
    }
    if (indexCount == 0) return;
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // The batch's first instance is reached by shifting the attribute pointers, as GL 3.3 and ES 3
    // have no draw call that takes a base instance. A pointer captures the buffer bound at that
    // moment, hence the binding just above.
    const size_t base = size_t(firstInstance) * sizeof(InstanceData);
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              BufferOffset(base + size_t(column) * 4 * sizeof(float)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          BufferOffset(base + offsetof(InstanceData, tint)));
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT,
                            BufferOffset(size_t(start) * sizeof(uint32_t)), GLsizei(count));
    ++stats_.drawCalls;
    // 300 indices drawn for 10 instances count as 1000 triangles.
    stats_.triangles += int(indexCount / 3 * count);
}

void GlBackend::DrawBatches(const RenderFrame& frame, const CameraPass& pass, std::span<const DrawBatch> batches,
                            bool blended) {
    // Shadow and light settings are the same for the whole pass, so the variant is worked out
    // once. What differs by batch goes into `Surface`.
    const int variant = LitVariantFor(frame, pass);
    const float fogStart = FogStart(frame, pass);
    // Local lights light a face unevenly: those passes draw every face with the full program.
    const bool flatAllowed = !blended && frame.localLights.empty();
    for (const DrawBatch& batch : batches) {
        if (!batch.mesh) continue;
        const Material* m = batch.material;
        const bool unlit = m && m->shader() == ShaderKind::Unlit;
        const bool flat = flatAllowed && batch.flatFaces && !batch.doubleSided;
        // Fetched before the program is chosen, because falling back to the white texture selects
        // the untextured variant.
        const GLuint texture = TextureFor(m ? m->mainTexture() : nullptr);
        // Fog adds nothing to a draw wholly nearer than where it starts. Only the flat program (the
        // voxel ground, most of the pixels) has the variant: the smooth meshes' programs stay as few
        // as their kinds of draw, so that one moving across the fog's start needs no new code.
        const Surface surface{ColorChannels(m, *batch.mesh, blended, flat), texture != whiteTexture_, batch.doubleSided,
                              !flat || batch.farthest > fogStart};
        Program& p = unlit  ? programs_.unlit
                     : flat ? programs_.Flat(variant, surface)
                            : programs_.Lit(variant, surface);
        if (!p.valid()) continue;
        p.Use();
        // Uniforms belong to a program, so a switch back to one already used in this pass finds
        // its camera, light and fog values still in place.
        if (p.FirstUseIn(passNumber_)) ApplyFrameUniforms(p, frame, pass);
        const Color color = m ? m->color() : Color::White();
        SetColor(p.Uniform("uColor"), color);
        const Vector2 scale = m ? m->mainTextureScale() : Vector2{1, 1};
        const Vector2 offset = m ? m->mainTextureOffset() : Vector2{0, 0};
        glUniform4f(p.Uniform("uUvTransform"), scale.x, scale.y, offset.x, offset.y);
        // A draw without a material gets a faint highlight, along with white and an unchanged
        // texture mapping above.
        SetSpecular(p, frame, m ? m->smoothness() : 0.1f);
        glUniform1f(p.Uniform("uIgnoreVertexColors"), m && !m->vertexColors() ? 1.0f : 0.0f);
        glUniform1f(p.Uniform("uAlphaBlend"), blended ? 1.0f : 0.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        if (batch.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        DrawMesh(*batch.mesh, batch.subMesh, batch.firstInstance, batch.instanceCount);
        if (flat && !unlit) ++stats_.flatDraws;
        if (!surface.fog && !unlit) ++stats_.fogFreeDraws;
    }
    // A double-sided batch may have been the last, and the terrain drawn next expects culling to
    // be on.
    glEnable(GL_CULL_FACE);
}

void GlBackend::DrawTerrains(const RenderFrame& frame, const CameraPass& pass) {
    if (pass.terrains.empty()) return;
    Program& p = programs_.Terrain(LitVariantFor(frame, pass));
    if (!p.valid()) return;
    p.Use();
    // Sent without asking `FirstUseIn`, as this method runs once per pass and all terrains share
    // the one program.
    ApplyFrameUniforms(p, frame, pass);
    glUniform1f(p.Uniform("uAlphaBlend"), 0.0f);
    SetSpecular(p, frame, 0.05f);
    glUniform4f(p.Uniform("uUvTransform"), 1, 1, 0, 0);
    const char* samplers[4] = {"uLayer0", "uLayer1", "uLayer2", "uLayer3"};
    for (const TerrainDraw& t : pass.terrains) {
        float tiles[16] = {}, tints[16] = {};
        // All four layer slots are filled even when the terrain has fewer, so a texture or tint
        // from the previous terrain cannot show through.
        for (int layer = 0; layer < 4; ++layer) {
            const bool has = layer < t.layerCount;
            glActiveTexture(GLenum(GL_TEXTURE1 + layer));
            glBindTexture(GL_TEXTURE_2D, TextureFor(has ? t.textures[layer] : nullptr));
            glUniform1i(p.Uniform(samplers[layer]), 1 + layer);
            const Vector2 tile = has ? t.tileSizes[layer] : Vector2{10, 10};
            // Tile sizes are sent as inverses: a 10 m tile becomes 0.1 repeats per metre. The
            // limit guards against a size of zero.
            tiles[size_t(layer) * 4] = 1.0f / std::max(tile.x, 1e-3f);
            tiles[size_t(layer) * 4 + 1] = 1.0f / std::max(tile.y, 1e-3f);
            // A terrain without layers comes out plain green through slot 0; other unused slots
            // are black.
            const Color tint = has ? t.tints[layer] : (layer == 0 ? Color(0.45f, 0.6f, 0.35f) : Color::Black());
            const float t4[4] = {tint.r, tint.g, tint.b, tint.a};
            std::memcpy(tints + size_t(layer) * 4, t4, sizeof t4);
        }
        glUniform4fv(p.Uniform("uLayerTile"), 4, tiles);
        glUniform4fv(p.Uniform("uLayerTint"), 4, tints);
        glActiveTexture(GL_TEXTURE0);
        DrawMesh(*t.mesh, 0, t.instance, 1);
    }
}

void GlBackend::DrawParticles(const RenderFrame& frame, const CameraPass& pass) {
    // Software GL generates the code for the particles' state at their first draw, a few ms
    // on the calling thread. Until particles have been drawn to the window, a window pass
    // without any draws one zero-sized quad (nothing shows), so that this happens in the
    // first frame rather than when the first puff appears in play.
    static const ParticleDraw kWarmUp{nullptr, std::vector<float>(size_t{4} * 9, 0.0f), 1};
    const bool warmUp = pass.particles.empty() && !pass.target && !particlesReady_;
    if (pass.particles.empty() && !warmUp) return;
    // Set before the program is checked, so the warm-up is tried once even if the particle shader
    // failed. Passes into render textures do not count.
    if (!pass.target) particlesReady_ = true;
    Program& p = programs_.particle;
    if (!p.valid()) return;
    p.Use();
    const Matrix4x4 viewProj = pass.projection * pass.view;
    glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, viewProj.Data());
    SetVec3(p.Uniform("uCameraPos"), pass.position);
    SetRgb(p.Uniform("uFogColor"), pass.background);
    const bool fog = frame.fog && pass.clearFlags == CameraClearFlags::Skybox;
    glUniform3f(p.Uniform("uFog"), fog ? 1.0f : 0.0f, frame.fogStart, frame.fogEnd);
    // Particles get one light for the whole pass, sky plus 60 % of the sun without regard to
    // direction, and each channel is capped at 1 below.
    const Color light = frame.ambientSky + (frame.hasSun ? frame.sun.color * 0.6f : Color::Black());
    glUniform3f(p.Uniform("uLightTint"), std::min(light.r, 1.0f), std::min(light.g, 1.0f), std::min(light.b, 1.0f));
    glUniform1i(p.Uniform("uMainTex"), 0);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao_);
    for (const ParticleDraw& draw : warmUp ? std::span(&kWarmUp, 1) : std::span(pass.particles)) {
        // One index buffer serves all draws, since quads are numbered from 0 in each. It grows to
        // at least double: with room for 100 quads, a draw of 130 makes it 200. Smaller draws use
        // its beginning.
        if (draw.quadCount > quadIndexCapacity_) {
            quadIndexCapacity_ = std::max(draw.quadCount, quadIndexCapacity_ * 2);
            std::vector<uint32_t> indices;
            indices.reserve(size_t(quadIndexCapacity_) * 6);
            // Two triangles per quad sharing the diagonal from corner 0 to corner 2: quad 1 gives
            // 4, 5, 6 and 4, 6, 7.
            for (uint32_t q = 0; q < uint32_t(quadIndexCapacity_); ++q)
                indices.insert(indices.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                         GL_STATIC_DRAW);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, draw.texture ? TextureFor(draw.texture) : puffTexture_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        // Giving the buffer new storage for each draw leaves the data of earlier draws intact
        // while GL may still be reading it.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(draw.vertices.size() * sizeof(float)), draw.vertices.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, draw.quadCount * 6, GL_UNSIGNED_INT, nullptr);
        if (warmUp) continue;  // drew nothing
        ++stats_.drawCalls;
        stats_.triangles += draw.quadCount * 2;
    }
    glBindVertexArray(0);
}

}  // namespace engine::gl
