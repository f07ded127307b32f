#pragma once
// GLSL sources (bodies valid both as "#version 330 core" and "#version 300 es"; the
// version line is chosen at run time) and a small program wrapper.

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace engine::gl {

enum class ProgramKind { Lit, Unlit, Terrain, Shadow, Sky, Particle, Ui, Count };

class Program {
public:
    // Compiles and links; on failure logs the compiler's log and stays invalid (draws skip it).
    bool Build(const char* name, const std::string& versionLine, const char* defines, const char* vertex,
               const char* fragment);
    ~Program();
    bool valid() const { return id_ != 0; }
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name);

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

// Builds one program of each kind. Returns false if any failed (the others still work).
bool BuildPrograms(Program (&programs)[int(ProgramKind::Count)], bool gles);

}  // namespace engine::gl
