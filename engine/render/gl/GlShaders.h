#pragma once
// GLSL sources (bodies valid both as "#version 330 core" and "#version 300 es"; the
// version line is chosen at run time) and a small program wrapper.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine::gl {

// The lit shaders are compiled once per lighting set-up, so that software GL, which runs a
// uniform branch's both sides, never pays for shadows or spot lights a pass does not have.
enum class ShadowMode { None, Hard, Soft };
constexpr int kLitVariants = 6;  // ShadowMode x (no local lights, some)
constexpr int LitVariant(ShadowMode shadows, bool localLights) { return int(shadows) * 2 + (localLights ? 1 : 0); }

class Program {
public:
    // Compiles and links; on failure logs the compiler's log and stays invalid (draws skip it).
    bool Build(const char* name, const std::string& versionLine, const char* defines, const char* vertex,
               const char* fragment);
    ~Program();
    bool valid() const { return id_ != 0; }
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name);
    // True the first time it is asked for a pass (numbered by the caller): the pass's uniforms
    // are then to be set.
    bool FirstUseIn(uint64_t pass) {
        if (pass_ == pass) return false;
        pass_ = pass;
        return true;
    }
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    GLuint id_ = 0;
    uint64_t pass_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

// What a lit draw's program is built for besides the pass's lighting (LitVariant): the vertex
// colour channels it interpolates (0; 1, a grey; 3; 4 with alpha), whether it samples the
// material's texture, whether both sides of the faces show and whether fog can reach it. The
// defaults serve any draw.
struct Surface {
    int colorChannels = 4;
    bool textured = true;
    bool twoSided = true;
    bool fog = true;  // false for draws wholly nearer than where the fog starts
};

// Every program the backend draws with. The lit variants are compiled on first use (a failed
// one is logged once and stays invalid); the others up front.
class ProgramSet {
public:
    // Returns false if any program failed (the others still work).
    bool Build(bool gles);
    Program& Lit(int variant, Surface surface = {}) { return Variant(LitKind::Lit, variant, surface); }
    // Drawn single-sided with the colours as layer weights.
    Program& Terrain(int variant) { return Variant(LitKind::Terrain, variant, {4, true, false}); }
    // Single-sided opaque draws of hard-edged meshes (boxes, voxel chunks) under the sun alone:
    // the lighting that is one per face is worked out per vertex. Variants without local lights,
    // interpolating at most 3 colour channels.
    Program& Flat(int variant, Surface surface) { return Variant(LitKind::Flat, variant, surface); }
    Program unlit, shadow, sky, particle, ui;

private:
    enum class LitKind { Lit, Terrain, Flat };
    Program& Variant(LitKind kind, int variant, Surface surface);
    std::string version_;
    std::unordered_map<int, std::unique_ptr<Program>> variants_;  // by kind, lighting and surface
};

}  // namespace engine::gl
