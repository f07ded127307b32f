#pragma once
// What the render scene hands a backend each frame: per camera, the culled, batched draws;
// the lights; the shadow set-up. Plain data in engine conventions; the backend converts to
// its own at the last moment.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Material;
class Mesh;
class RenderTexture;
class Texture;

// Per-instance data: the object-to-world matrix and a tint multiplied into the material's colour.
struct InstanceData {
    Matrix4x4 model;
    Color tint = Color::White();
};

// Instances [firstInstance, firstInstance + instanceCount) of one mesh range with one material.
struct DrawBatch {
    static constexpr int kWholeMesh = -1;  // every submesh in one draw
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;  // null: plain white, lit
    bool doubleSided = false;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    bool flatFaces = false;  // the mesh's faces each have one normal (Mesh::HasFlatFaces)
    // How far from the pass's camera the farthest point of its instances' bounds lies: a draw
    // wholly nearer than where fog starts is drawn without it.
    float farthest = std::numeric_limits<float>::infinity();
};

struct TerrainDraw {
    const Mesh* mesh = nullptr;
    Matrix4x4 model;
    uint32_t instance = 0;  // its placement in the frame's instances
    int layerCount = 0;
    const Texture* textures[4] = {};
    Color tints[4];
    Vector2 tileSizes[4];
};

// Camera-facing quads, already expanded: 4 vertices per particle (position, uv, colour).
struct ParticleDraw {
    const Texture* texture = nullptr;  // null: the built-in soft puff
    std::vector<float> vertices;       // 9 floats per vertex
    int quadCount = 0;
};

struct LightInfo {
    int type = 0;  // LightType
    Vector3 position;
    Vector3 direction;  // where the light points
    Color color;        // already times intensity
    float range = 10.0f;
    float cosOuter = 0.0f;
    float cosInner = 0.0f;
};

struct ShadowInfo {
    static constexpr int kMapSize = 1024;  // texels a side; the backend's map and the snapping agree
    bool enabled = false;
    Matrix4x4 lightViewProjection;
    float strength = 0.8f;
    bool soft = true;
    std::vector<DrawBatch> casters;
};

struct CameraPass {
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 position;
    Color background;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    const RenderTexture* target = nullptr;  // null: the window
    int width = 0, height = 0;
    float farClip = 1000.0f;

    // Opaque draws: those in front of the voxel ground, the voxel chunks, then the rest, each
    // group nearest first. The first earlyDraws of them (up to the last chunk) are handed over
    // before the rest.
    std::vector<DrawBatch> opaque;
    size_t earlyDraws = 0;
    std::vector<DrawBatch> transparent;  // back to front
    std::vector<TerrainDraw> terrains;
    std::vector<ParticleDraw> particles;
    ShadowInfo shadow;
};

struct RenderFrame {
    std::vector<CameraPass> passes;
    std::vector<InstanceData> instances;
    bool hasSun = false;
    LightInfo sun;
    std::vector<LightInfo> localLights;  // spot and point, nearest first, at most kMaxLocalLights
    Color ambientSky;
    Color ambientGround;
    bool fog = true;
    float fogStart = 0.0f, fogEnd = 0.0f;
    // The cameras drawing to the window draw this share of its pixels a side (the quality
    // setting), stretched over it before the interface.
    float resolutionScale = 1.0f;
    // The interface, drawn over every camera's picture in the window.
    UiDrawList ui;

    static constexpr int kMaxLocalLights = 4;
    void Clear() {
        passes.clear();
        instances.clear();
        localLights.clear();
        ui.Clear();
        hasSun = false;
    }
};

// Scene-wide look settings.
struct RenderSettings {
    static RenderSettings& Get();
    // Ambient light from above and below; by default derived from the main camera's sky.
    bool ambientFromSky = true;
    Color ambientSkyColor{0.55f, 0.62f, 0.72f, 1.0f};
    Color ambientGroundColor{0.36f, 0.32f, 0.28f, 1.0f};
    // Distance fog into the sky colour, as fractions of the camera's far plane (or metres).
    bool fog = true;
    float fogStart = 60.0f;
    float fogEnd = 260.0f;
};

}  // namespace engine
