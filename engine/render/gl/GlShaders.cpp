/*
 * Holds the GLSL sources and turns them into linked GL programs. One pair of mesh sources serves
 * the lit, terrain, flat and unlit programs, told apart by #define lines put between the version
 * header and the source; shadow map, sky, particles and interface have pairs of their own.
 * ProgramSet::Build settles the version line and must run first, as programs made later reuse it.
 * It builds the fixed programs and one lit variant, and Variant makes further lit ones when a draw
 * first asks for them. Compile and link errors go to the log and leave a Program without an id,
 * and Uniform looks up locations by name and remembers them.
 */
#include "engine/render/gl/GlShaders.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine::gl {

namespace {

// The lighting set-up of the lit variants and what their surface needs; the other mesh programs
// take the defaults (GLSL ES refuses an undefined name in #if). COLORS is the number of vertex
// colour channels interpolated: 0, 1 (a grey), 3, or 4 (with alpha, the tint and the material's
// colour folded in); TEXTURED samples the material's texture; TWO_SIDED draws back faces too;
// FOG mixes in the fog (left out of draws wholly nearer than where it starts).
#define TESSVALE_LIGHTING_DEFAULTS                                                                       \
    "#ifndef SHADOWS\n#define SHADOWS 0\n#endif\n#ifndef LOCAL_LIGHTS\n#define LOCAL_LIGHTS 0\n#endif\n" \
    "#ifndef COLORS\n#define COLORS 4\n#endif\n#ifndef TEXTURED\n#define TEXTURED 1\n#endif\n"           \
    "#ifndef TWO_SIDED\n#define TWO_SIDED 1\n#endif\n#ifndef FOG\n#define FOG 1\n#endif\n"

// Mesh vertices plus per-instance placement and tint. Software GL pays for each interpolated
// value in every pixel, so what is constant over a triangle is carried as a flat value and
// only what varies is interpolated.
const char* kMeshVertex = TESSVALE_LIGHTING_DEFAULTS R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
uniform float uIgnoreVertexColors;  // 1: the mesh colours carry data, not a look
uniform vec4 uColor;
uniform vec3 uCameraPos;
#if TEXTURED
out vec2 vUv;
#endif
#if COLORS == 4
out vec4 vColor;  // vertex colour times tint times material colour
#elif COLORS == 3
out vec3 vColor;  // the mesh's colour
#elif COLORS == 1
out float vColor;  // the mesh's grey
#endif
out vec3 vToCamera;  // from the point to the camera
#ifdef FLAT
// Hard-edged meshes drawn single-sided (boxes, voxel chunks): the normal, the ambient and the
// sun's diffuse term are one per face, worked out here and carried to the pixels as constants
// of the triangle, the tint and the material's colour folded in.
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
flat out vec4 vFace;          // world normal, and 1 when the face turns to the sun
flat out vec3 vFaceAmbient;   // the ambient light on the face, times tint and material colour
flat out vec3 vFaceSunlight;  // the sun's diffuse light on the face likewise, before shadowing
#else
out vec3 vNormal;
#if COLORS != 4
flat out vec4 vTint;  // the instance's tint times the material's colour
#endif
#endif
#if SHADOWS
uniform mat4 uShadowMatrix;
out vec3 vShadowPos;  // in the shadow map: texture coordinates and depth, 0..1
#if TWO_SIDED
out vec3 vShadowOffset;  // the receiver's offset along its normal there, against acne
#endif
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m3 = mat3(model);
    // Inverse-transpose of rotation * scale without a matrix inverse: divide by scale squared.
    vec3 invScale2 = vec3(1.0 / max(dot(m3[0], m3[0]), 1e-8), 1.0 / max(dot(m3[1], m3[1]), 1e-8),
                          1.0 / max(dot(m3[2], m3[2]), 1e-8));
    vec3 normal = m3 * (aNormal * invScale2);
    vec3 n = normalize(normal);
#if TEXTURED
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
#ifdef TERRAIN
    vec4 tint = aTint;  // the colours weigh the layers; no material colour
#else
    vec4 tint = aTint * uColor;
#endif
#if COLORS == 4
    vColor = mix(aColor, vec4(1.0), uIgnoreVertexColors) * tint;
    tint = vec4(1.0);
#elif COLORS == 3
    vColor = aColor.rgb;
#elif COLORS == 1
    vColor = aColor.r;
#endif
    vToCamera = uCameraPos - world.xyz;
#ifdef FLAT
    float diffuse = max(dot(n, -uSunDir), 0.0);
    vFace = vec4(n, diffuse > 0.0 ? 1.0 : 0.0);
    vFaceAmbient = tint.rgb * mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vFaceSunlight = tint.rgb * uSunColor * diffuse;
#else
    vNormal = normal;
#if COLORS != 4
    vTint = tint;
#endif
#endif
#if SHADOWS
    // The sun's projection is orthographic: shadow-map coordinates are affine in the position,
    // so they interpolate exactly and the fragments need no matrix of their own.
    vShadowPos = (uShadowMatrix * world).xyz * 0.5 + 0.5;
    vec3 shadowOffset = mat3(uShadowMatrix) * n * 0.02;
#if TWO_SIDED
    vShadowOffset = shadowOffset;
#else
    // Only front faces are drawn: the offset along the normal and the depth bias are settled.
    vShadowPos += shadowOffset - vec3(0.0, 0.0, 0.0015);
#endif
#endif
    gl_Position = uViewProj * world;
}
)";

// Reads what kMeshVertex writes, so the in and out lists must change together, under the same #if
// tests. Lobe expects uSpecular.x to be e / 8 already: for e = 32 it is 4, and n.h = 0.95 gives (1
// - 4 * 0.05)^8, about 0.17, where the true power gives 0.19. uFog.z is a reciprocal: fog from 50
// to 250 m needs 0.005, so a point 100 m away is a quarter fogged. Without LIT the albedo goes out
// with fog alone, and uAlphaBlend at 0 forces the alpha to 1 whatever the texture holds.
const char* kMeshFragment = TESSVALE_LIGHTING_DEFAULTS R"(
#if TEXTURED
in vec2 vUv;
#endif
#if COLORS == 4
in vec4 vColor;
#elif COLORS == 3
in vec3 vColor;
#elif COLORS == 1
in float vColor;
#endif
in vec3 vToCamera;
#ifdef FLAT
flat in vec4 vFace;
flat in vec3 vFaceAmbient;
flat in vec3 vFaceSunlight;
#else
in vec3 vNormal;
#if COLORS != 4
flat in vec4 vTint;
#endif
#endif
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uLocalCount;
uniform vec4 uLightPos[4];    // position, 1 / range
uniform vec4 uLightDir[4];    // direction, cosine of the cone's outer edge
uniform vec4 uLightColor[4];  // colour, 1 / (inner cosine - outer cosine)
uniform vec3 uFogColor;
uniform vec3 uFog;  // 1 when on, start, 1 / (end - start)
uniform highp sampler2DShadow uShadowMap;
uniform vec3 uShadowParams;  // texels a side, strength, a texel's size
uniform vec4 uSpecular;      // the highlight's falloff, then its colour (the sun's times its strength)
uniform float uAlphaBlend;
#ifdef TERRAIN
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uLayerTile[4];
uniform vec4 uLayerTint[4];
#endif

#if SHADOWS
in vec3 vShadowPos;
#if TWO_SIDED
in vec3 vShadowOffset;
#endif
// The sampler compares the four nearest texels and filters the results: soft shadows take one
// such tap (an edge that fades over a texel, about 6 cm at the game's distances); hard ones a
// tap at a texel's centre, which compares that texel alone.
float Shadow() {
#if TWO_SIDED
    vec3 c = vShadowPos + (gl_FrontFacing ? vShadowOffset : -vShadowOffset);
    float depth = c.z - 0.0015;
#else
    vec3 c = vShadowPos;
    float depth = c.z;
#endif
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
#if SHADOWS == 2
    float lit = texture(uShadowMap, vec3(c.xy, depth));
#else
    float lit = texture(uShadowMap, vec3((floor(c.xy * uShadowParams.x) + 0.5) * uShadowParams.z, depth));
#endif
    return mix(1.0, lit, uShadowParams.y);
}
#endif

// The surface's colour before lighting: texture, mesh colour, tint and material colour (the
// flat program has the last two in its face light).
vec4 Albedo() {
#ifdef TERRAIN
    vec4 albedo = vec4(0.0);
    albedo += texture(uLayer0, vUv * uLayerTile[0].xy) * uLayerTint[0] * vColor.r;
    albedo += texture(uLayer1, vUv * uLayerTile[1].xy) * uLayerTint[1] * vColor.g;
    albedo += texture(uLayer2, vUv * uLayerTile[2].xy) * uLayerTint[2] * vColor.b;
    albedo += texture(uLayer3, vUv * uLayerTile[3].xy) * uLayerTint[3] * vColor.a;
    albedo.a = 1.0;
#else
#if TEXTURED
    vec4 albedo = texture(uMainTex, vUv);
#else
    vec4 albedo = vec4(1.0);
#endif
#if COLORS == 4
    albedo *= vColor;
#else
#ifndef FLAT
    albedo *= vTint;
#endif
#if COLORS != 0
    albedo.rgb *= vColor;
#endif
#endif
#endif
    return albedo;
}

// Blinn-Phong's pow(n.h, e) as (1 - e (1 - n.h) / 8)^8: the same lobe within a few per cent,
// three multiplies instead of a logarithm and an exponential per pixel in a software rasteriser.
float Lobe(vec3 n, vec3 halfway) {
    float lobe = max(1.0 - uSpecular.x * (1.0 - max(dot(n, halfway), 0.0)), 0.0);
    lobe *= lobe;
    lobe *= lobe;
    return lobe * lobe;
}

float Fog(float distance) { return clamp((distance - uFog.y) * uFog.z, 0.0, 1.0) * uFog.x; }

#ifdef FLAT
void main() {
    vec3 albedo = Albedo().rgb;
    vec3 n = vFace.xyz;
    float distance2 = dot(vToCamera, vToCamera);
    float inverseDistance = inversesqrt(max(distance2, 1e-12));
#if SHADOWS
    float shadow = Shadow();
    float highlightShadow = mix(1.0, shadow, vFace.w);  // faces turned from the sun stay unshadowed
#else
    float shadow = 1.0;
    float highlightShadow = 1.0;
#endif
    vec3 halfway = normalize(-uSunDir + vToCamera * inverseDistance);
    vec3 color = albedo * (vFaceAmbient + vFaceSunlight * shadow) + uSpecular.yzw * (Lobe(n, halfway) * highlightShadow);
#if FOG
    color = mix(color, uFogColor, Fog(distance2 * inverseDistance));
#endif
    fragColor = vec4(color, 1.0);
}
#else
void main() {
    vec4 albedo = Albedo();
    vec3 color = albedo.rgb;
    // One inverse square root for the view direction and the fog's distance.
    float distance2 = dot(vToCamera, vToCamera);
    float inverseDistance = inversesqrt(max(distance2, 1e-12));
#ifdef LIT
    vec3 n = normalize(vNormal);
#if TWO_SIDED
    if (!gl_FrontFacing) n = -n;
#endif
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 toSun = -uSunDir;
    float diffuse = max(dot(n, toSun), 0.0);
#if SHADOWS
    float shadow = diffuse > 0.0 ? Shadow() : 1.0;
#else
    float shadow = 1.0;
#endif
    vec3 halfway = normalize(toSun + vToCamera * inverseDistance);
    vec3 light = ambient + uSunColor * (diffuse * shadow);
    vec3 highlight = uSpecular.yzw * (Lobe(n, halfway) * shadow);
#if LOCAL_LIGHTS
    vec3 worldPos = uCameraPos - vToCamera;
    for (int i = 0; i < 4; ++i) {
        if (i >= uLocalCount) break;
        vec3 toLight = uLightPos[i].xyz - worldPos;
        float dist = length(toLight);
        vec3 l = toLight / max(dist, 1e-4);
        float fall = clamp(1.0 - dist * uLightPos[i].w, 0.0, 1.0);
        fall *= fall;
        float cosAngle = dot(-l, uLightDir[i].xyz);
        float cone = clamp((cosAngle - uLightDir[i].w) * uLightColor[i].w, 0.0, 1.0);
        light += uLightColor[i].rgb * max(dot(n, l), 0.0) * fall * cone;
    }
#endif
    color = color * light + highlight;
#endif
#if FOG
    color = mix(color, uFogColor, Fog(distance2 * inverseDistance));
#endif
    fragColor = vec4(color, mix(1.0, albedo.a, uAlphaBlend));
}
#endif
)";

// The attribute locations are those of kMeshVertex, so the same mesh and instance buffers can feed
// both. The depths laid down here carry no bias; the mesh program shifts the receiving point
// instead. For that comparison to hold, uViewProj here has to be the matrix the mesh program gets
// as uShadowMatrix.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// The colour is a mere constant: the depth written by rasterisation is what Shadow() compares
// against.
const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A full-screen triangle; the direction through each pixel picks the sky's tone.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel on the far plane and takes the direction to it from the camera. The power
// 0.55 makes the zenith colour come in quickly above the horizon: at dir.y = 0.1 it already has a
// weight of about 0.28. Below it the ground colour is complete at dir.y = -0.25. Of the two sun
// terms the power 600 makes the disc, down to about a tenth 5 degrees off the centre, and the
// power 12 the wide glow around it.
const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
    vec4 farPoint = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - uCameraPos);
    vec3 color = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.55)) : mix(uHorizon, uGround, clamp(-dir.y * 4.0, 0.0, 1.0));
    float sun = max(dot(dir, -uSunDir), 0.0);
    color += uSunColor * (pow(sun, 600.0) * 0.8 + pow(sun, 12.0) * 0.12);
    fragColor = vec4(color, 1.0);
}
)";

// Positions arrive in world space, with no model matrix or instance data, so whoever fills the
// buffer has already placed and turned the quads. The world position is passed on only for the
// fog's distance.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorldPos = aPosition;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Here uFog.z is the distance where the fog ends, not the reciprocal that kMeshFragment takes
// under the same name, so the two programs need different values for the same fog: 250 here for
// fog from 50 to 250 m, 0.005 there. The max keeps the division finite when start and end
// coincide. Fog changes the colour and leaves the alpha alone, so a particle's outline stays as
// soft in fog as out of it.
const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPos;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform vec3 uLightTint;
void main() {
    vec4 c = texture(uMainTex, vUv) * vColor;
    float fog = clamp((length(vWorldPos - uCameraPos) - uFog.y) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0) * uFog.x;
    fragColor = vec4(mix(c.rgb * uLightTint, uFogColor, fog), c.a);
}
)";

// Interface quads in screen pixels (origin at the bottom left); pictures and font atlases
// alike are tinted by the vertex colour.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The colour is not multiplied by the alpha here; any such weighting is left to the blend state.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uMainTex;
void main() {
    fragColor = texture(uMainTex, vUv) * vColor;
}
)";

// Returns a shader the caller must delete, or 0 after logging the failure; GL never hands out 0 as
// a shader's name, so it can stand for the error.
GLuint Compile(GLenum stage, const char* name, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    // A null length array means the text ends at its zero byte. GL copies it, so the source need
    // not outlive this call.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length may be 0 when the driver has nothing to say. One zeroed byte at
        // least keeps data() a valid, terminated string for the log call.
        std::vector<char> log(size_t(std::max(length, 1)));
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        Log::Error("Shader '{}' ({}) does not compile: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                   log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Sets id_ only once linking has succeeded, and each failing path deletes the GL objects it made.
// Call it once per object, with a GL context current: the locations kept in uniforms_ belong to a
// single linked program.
bool Program::Build(const char* name, const std::string& versionLine, const char* defines, const char* vertex,
                    const char* fragment) {
    // The order matters: GLSL wants #version ahead of everything else, and the defines must
    // precede the #if tests in the sources. ES fragment shaders have no default precision for
    // floats, so one is stated; desktop GLSL accepts the lines without effect.
    const std::string header = versionLine + "precision highp float;\nprecision highp int;\n" + defines;
    const GLuint vs = Compile(GL_VERTEX_SHADER, name, header + vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, name, header + fragment);
    // Tested only after both stages have been compiled, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go when the program does, so this is right
    // whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit, and the zeroed buffer prints as empty if GL writes nothing.
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::Error("Shader '{}' does not link: {}", name, log);
        glDeleteProgram(program);
        return false;
    }
    id_ = program;
    return true;
}

// Needs the GL context to be current still. In GlBackend programs_ is declared after window_ and
// so is destroyed before it.
Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

// Call it only after a successful Build, since the first answer for a name is kept for good.
GLint Program::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint location = glGetUniformLocation(id_, name);
    // A missing uniform's -1 is kept as well, which spares asking GL again. The glUniform calls
    // ignore location -1, so a caller may set uFogColor on a variant built without fog and nothing
    // happens.
    uniforms_.emplace(name, location);
    return location;
}

// Returns false if any program built here fails. Lit variants made later are not covered by that
// result.
bool ProgramSet::Build(bool gles) {
    // Set before anything else because Variant, reached through Lit on the next line, puts it at
    // the head of its sources.
    version_ = gles ? "#version 300 es\n" : "#version 330 core\n";
    bool ok = Lit(LitVariant(ShadowMode::Soft, false)).valid();
    // With &= rather than &&, the remaining programs are still built after a failure and every
    // broken one is logged. The empty defines leave this program the defaults: four colour
    // channels, textured, two-sided, with fog and without shadows.
    ok &= unlit.Build("Unlit", version_, "", kMeshVertex, kMeshFragment);
    ok &= shadow.Build("Shadow", version_, "", kShadowVertex, kShadowFragment);
    ok &= sky.Build("Sky", version_, "", kSkyVertex, kSkyFragment);
    ok &= particle.Build("Particle", version_, "", kParticleVertex, kParticleFragment);
    ok &= ui.Build("Ui", version_, "", kUiVertex, kUiFragment);
    return ok;
}

// Finds or builds the program for one combination of kind, lighting and surface. The reference
// returned may be to a program that failed to build, so check valid() where that matters.
Program& ProgramSet::Variant(LitKind kind, int variant, Surface surface) {
    // The clamp lets 2 through, but the sources declare no vColor for that count while Albedo()
    // reads it, so a surface must give 0, 1, 3 or 4.
    const int channels = std::clamp(surface.colorChannels, 0, 4);
    // Packs the choices into one number, each multiplied by the count of values of the next. For
    // the first kind, variant 4, three channels, textured, single-sided and with fog: 4 * 5 + 3 =
    // 23, then 47, 94 and 189. A variant must stay below kLitVariants or it would run into the
    // next kind's keys. Anything new in Surface that alters the defines must enter the key too, or
    // two surfaces would share one program.
    const int key = ((((int(kind) * kLitVariants + variant) * 5 + channels) * 2 + int(surface.textured)) * 2 +
                     int(surface.twoSided)) *
                        2 +
                    int(surface.fog);
    // This reference is used again after the nested call below has added another entry, so
    // variants_ must be a container whose references survive insertion, as those of the standard
    // maps do.
    std::unique_ptr<Program>& program = variants_[key];
    // A program that failed to build is found here as well, so its error is logged once and the
    // build is not repeated at every draw.
    if (program) return *program;
    program = std::make_unique<Program>();
    static constexpr const char* kNames[] = {"Lit", "Terrain", "LitFlat"};
    // Indexed by LitKind, as kNames is, so the order must follow the enum. FLAT selects the
    // fragment main that leaves out spot and point lights whatever LOCAL_LIGHTS says, and that
    // writes alpha 1, so it suits only opaque draws that no such light has to reach.
    static constexpr const char* kDefines[] = {"", "#define TERRAIN 1\n", "#define FLAT 1\n"};
    // The variant number holds the shadow mode in its upper part and the local lights in its
    // lowest bit: 5 gives SHADOWS 2 and LOCAL_LIGHTS 1. TERRAIN reads vUv and all four parts of
    // vColor, so its surface has to be textured with four channels.
    const std::string defines = fmt::format(
        "#define LIT 1\n{}#define SHADOWS {}\n#define LOCAL_LIGHTS {}\n#define COLORS {}\n#define TEXTURED {}\n"
        "#define TWO_SIDED {}\n#define FOG {}\n",
        kDefines[int(kind)], variant / 2, variant % 2, channels, int(surface.textured), int(surface.twoSided),
        int(surface.fog));
    program->Build(kNames[int(kind)], version_, defines.c_str(), kMeshVertex, kMeshFragment);
    // A flat draw moving across where the fog starts switches between the two (the other kinds are
    // always drawn with fog): built together, in the frame that first needs one, not in a later one.
    if (kind == LitKind::Flat) {
        Surface twin = surface;
        twin.fog = !surface.fog;
        // The nested call flips the fog back and calls here once more, but this program is already
        // stored, so that third call returns at once and the recursion ends.
        Variant(kind, variant, twin);
    }
    return *program;
}

}  // namespace engine::gl
