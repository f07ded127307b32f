#pragma once
// GLSL sources (bodies valid both as "#version 330 core" and "#version 300 es"; the
// version line is chosen at run time) and a small program wrapper.

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace engine::gl {

// The lit shaders are compiled once per lighting set-up, so that software GL, which runs a
// uniform branch's both sides, never pays for shadows, spot lights or fog a draw does not have.
enum class ShadowMode { None, Hard, Soft };
constexpr int kLitVariants = 12;  // ShadowMode x (no local lights, some) x (no fog, fog)
constexpr int LitVariant(ShadowMode shadows, bool localLights, bool fog = true) {
    return (int(shadows) * 2 + (localLights ? 1 : 0)) * 2 + (fog ? 1 : 0);
}
// The same set-up with fog switched off: for draws that lie wholly nearer than where fog starts.
constexpr int WithoutFog(int variant) { return variant & ~1; }

class Program {
public:
    // Compiles and links; on failure logs the compiler's log and stays invalid (draws skip it).
    bool Build(const char* name, const std::string& versionLine, const char* defines, const char* vertex,
               const char* fragment);
    ~Program();
    bool valid() const { return id_ != 0; }
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name);
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

// Every program the backend draws with. The lit variants are compiled on first use (a failed
// one is logged once and stays invalid); the others up front.
class ProgramSet {
public:
    // Returns false if any program failed (the others still work).
    bool Build(bool gles);
    Program& Lit(int variant) { return Variant(LitKind::Lit, variant); }
    Program& Terrain(int variant) { return Variant(LitKind::Terrain, variant); }
    // Single-sided opaque draws of hard-edged meshes (boxes, voxel chunks) under the sun alone:
    // the lighting that is one per face is worked out per vertex. Variants without local lights.
    Program& Flat(int variant) { return Variant(LitKind::Flat, variant); }
    Program unlit, shadow, sky, particle, ui;

private:
    enum class LitKind { Lit, Terrain, Flat };
    static constexpr int kLitKinds = 3;
    Program& Variant(LitKind kind, int variant);
    std::string version_;
    Program lit_[kLitKinds][kLitVariants];
    bool tried_[kLitKinds][kLitVariants] = {};
};

}  // namespace engine::gl
