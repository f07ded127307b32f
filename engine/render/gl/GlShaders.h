#pragma once
// GLSL sources (bodies valid both as "#version 330 core" and "#version 300 es"; the
// version line is chosen at run time) and a small program wrapper.

#include <epoxy/gl.h>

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
    Program& Lit(int variant) { return Variant(lit_, variant, false); }
    Program& Terrain(int variant) { return Variant(terrain_, variant, true); }
    Program unlit, shadow, sky, particle, ui;

private:
    Program& Variant(Program (&programs)[kLitVariants], int variant, bool terrain);
    std::string version_;
    Program lit_[kLitVariants], terrain_[kLitVariants];
    bool tried_[2][kLitVariants] = {};
};

}  // namespace engine::gl
