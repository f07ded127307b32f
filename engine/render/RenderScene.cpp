#include "engine/render/RenderScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/render/VoxelCells.h"

namespace engine {

namespace {

uint64_t CellKey(const Vector3Int& c) {
    constexpr int64_t kBias = 1 << 20;
    return (uint64_t(c.x + kBias) << 42) | (uint64_t(c.y + kBias) << 21) | uint64_t(c.z + kBias);
}

// True for a placement that keeps a unit cube a unit cube on the axes (any quarter turn).
bool AxisAlignedUnit(const Matrix4x4& m) {
    for (int c = 0; c < 3; ++c) {
        int ones = 0;
        for (int r = 0; r < 3; ++r) {
            const float v = std::abs(m(r, c));
            if (v > 0.999f && v < 1.001f)
                ++ones;
            else if (v > 1e-3f)
                return false;
        }
        if (ones != 1) return false;
    }
    return true;
}

struct Item {
    const Mesh* mesh;
    int subMesh;
    const Material* material;
    Matrix4x4 model;
    Color tint;
    float depth;
    bool doubleSided;
    int order;
    Bounds box{};                                             // in world space (opaque draws)
    float nearest = 0.0f;                                     // NearDistance of the box, for front to back
    bool beforeChunks = false;                                // drawn before the voxel chunks
    float farthest = std::numeric_limits<float>::infinity();  // from the eye to the box's far corner
};

// Groups items with the same mesh range and material into instanced batches, each batch's
// instances and the batches themselves nearest first (by their nearest instance).
void Batch(std::span<Item> items, RenderFrame& frame, std::vector<DrawBatch>& out) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        return a.nearest < b.nearest;
    });
    const size_t first = out.size();
    thread_local std::vector<std::pair<float, size_t>> order;  // nearest instance, batch
    order.clear();
    for (size_t i = 0; i < items.size();) {
        DrawBatch batch{items[i].mesh,
                        items[i].subMesh,
                        items[i].material,
                        items[i].doubleSided,
                        uint32_t(frame.instances.size()),
                        0,
                        items[i].mesh->HasFlatFaces()};
        size_t j = i;
        for (; j < items.size() && items[j].mesh == batch.mesh && items[j].subMesh == batch.subMesh &&
               items[j].material == batch.material;
             ++j)
            frame.instances.push_back({items[j].model, items[j].tint});
        batch.instanceCount = uint32_t(j - i);
        batch.farthest = 0.0f;
        for (size_t k = i; k < j; ++k) batch.farthest = std::max(batch.farthest, items[k].farthest);
        order.emplace_back(items[i].nearest, out.size());
        out.push_back(batch);
        i = j;
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    thread_local std::vector<DrawBatch> sorted;
    sorted.clear();
    for (const auto& [nearest, index] : order) sorted.push_back(out[index]);
    std::copy(sorted.begin(), sorted.end(), out.begin() + std::ptrdiff_t(first));
}

// The mesh a caster is drawn with into a shadow map of `texel` metres: the built-in sphere
// (dirt mounds, 720 triangles) goes through a coarser one where its outline stays within half
// a texel of the round one, for a fraction of the vertex work.
const Mesh* ShadowCasterMesh(const Mesh* mesh, const Matrix4x4& model, float texel) {
    static const Mesh* sphere = Mesh::GetPrimitive("Sphere").get();
    if (mesh != sphere) return mesh;
    static const std::shared_ptr<Mesh> coarse[] = {MakeSphereMesh(12, 8), MakeSphereMesh(16, 10)};
    float scale = 0.0f;  // the largest of the scaled axes: the unit sphere's diameter in metres
    for (const Vector3& axis : {Vector3::Right(), Vector3::Up(), Vector3::Forward()})
        scale = std::max(scale, model.MultiplyVector(axis).Magnitude());
    const float texels = 0.5f * scale / texel;  // its radius
    if (texels * (1.0f - std::cos(Mathf::PI / 12.0f)) <= 0.5f) return coarse[0].get();
    if (texels * (1.0f - std::cos(Mathf::PI / 16.0f)) <= 0.5f) return coarse[1].get();
    return mesh;
}

float ShadowDistance() {
    if (Engine::HasCurrent())
        if (auto* services = Engine::Current().GetSubsystem<PlatformServices>()) {
            const QualitySettings& quality = services->device().quality;
            return quality.shadows ? quality.shadowDistance : 0.0f;
        }
    return QualitySettings{}.shadowDistance;
}

float ResolutionScale() {
    if (Engine::HasCurrent())
        if (auto* services = Engine::Current().GetSubsystem<PlatformServices>())
            return services->device().quality.resolutionScale;
    return QualitySettings{}.resolutionScale;
}

}  // namespace

struct RenderScene::Scratch {
    std::vector<Item> opaque, transparent, casters;
    struct ChunkDraw {
        const VoxelGrid::Chunk* chunk;
        uint32_t instance;
        float distance, centreDistance;  // to the box, then to its centre (inside a box)
        Bounds box;                      // in world space
        float farthest;                  // to the box's far corner
    };
    std::vector<ChunkDraw> chunkDraws;
    std::vector<Camera*> cameras;
    std::vector<CameraPass> passes;  // last frame's, emptied, for their lists' memory
};

namespace {

// Empties a pass for the next frame, keeping the memory of its lists.
void ResetPass(CameraPass& pass) {
    std::vector<DrawBatch> opaque = std::move(pass.opaque), transparent = std::move(pass.transparent),
                           casters = std::move(pass.shadow.casters);
    std::vector<TerrainDraw> terrains = std::move(pass.terrains);
    std::vector<ParticleDraw> particles = std::move(pass.particles);
    pass = CameraPass{};
    opaque.clear();
    transparent.clear();
    casters.clear();
    terrains.clear();
    pass.opaque = std::move(opaque);
    pass.transparent = std::move(transparent);
    pass.shadow.casters = std::move(casters);
    pass.terrains = std::move(terrains);
    pass.particles = std::move(particles);  // cleared by the pass that fills them, keeping their vertices
}

}  // namespace

RenderSettings& RenderSettings::Get() {
    static RenderSettings settings;
    return settings;
}

RenderScene::RenderScene() : scratch_(std::make_unique<Scratch>()) {}

RenderScene::~RenderScene() {
    // Renderers outlive a render system that goes first: they must not point into these grids,
    // and another scene must look at them again.
    RenderRegistry& registry = RenderRegistry::Get();
    for (MeshRenderer* r : registry.meshRenderers.items())
        if (r->voxelState.scene == this) {
            r->voxelState.inGrid = false;
            r->voxelState.scene = nullptr;
            r->voxelState.space = nullptr;
            r->voxelState.material = nullptr;
            registry.drawnAlone.Add(r);
            registry.voxelChanges.Add(r);
        }
    for (VoxelCells* cells : registry.voxelCells.items())
        if (cells->attachment.scene == this) cells->attachment = {};
}

const VoxelGrid* RenderScene::VoxelsIn(const Transform* parent) const {
    auto it = voxelSpaces_.find(parent);
    return it == voxelSpaces_.end() ? nullptr : &it->second->grid;
}

void RenderScene::ReleaseVoxel(MeshRenderer& renderer) {
    auto& state = renderer.voxelState;
    if (!state.inGrid || state.scene != this || !state.space) return;
    VoxelSpace& space = *state.space;
    const uint64_t key = CellKey(state.cell);
    auto it = space.owners.find(key);
    if (it != space.owners.end() && it->second == &renderer) {
        space.owners.erase(it);
        if (!ShowPlainCell(space, state.cell)) space.grid.ClearCell(state.cell);
    }
    state.inGrid = false;
    state.space = nullptr;
    state.material = nullptr;
    RenderRegistry::Get().drawnAlone.Add(&renderer);  // a renderer being disabled leaves it after this
}

void RenderScene::SyncVoxels() {
    RenderRegistry& registry = RenderRegistry::Get();
    // Only renderers that changed or wait for a cell are looked at; a change to a material that
    // draws voxel cells (rare) or a scene's first frame looks at all of them.
    const uint64_t materialChanges = Material::watchedChanges();
    const bool all = !synced_ || materialChanges != seenMaterialChanges_;
    if (all) {
        synced_ = true;
        seenMaterialChanges_ = materialChanges;
        for (MeshRenderer* r : registry.meshRenderers.items()) {
            if (SyncVoxel(*r))
                registry.voxelChanges.Add(r);
            else
                registry.voxelChanges.Remove(r);
        }
    } else {
        const std::vector<MeshRenderer*>& changed = registry.voxelChanges.items();
        for (size_t i = 0; i < changed.size();) {
            MeshRenderer* r = changed[i];
            if (SyncVoxel(*r))
                ++i;
            else
                registry.voxelChanges.Remove(r);  // the last one takes its place
        }
    }
    // After the renderers: a cell a renderer has just taken is not emptied and refilled.
    SyncCells(all);
    // Spaces whose voxels have all gone (their parent may be gone too) are dropped.
    std::erase_if(voxelSpaces_, [](const auto& entry) { return entry.second->owners.empty() && !entry.second->plain; });
    int inGrid = 0, plainCells = 0;
    for (const auto& [parent, space] : voxelSpaces_) {
        inGrid += int(space->owners.size());
        if (space->plain) plainCells += space->plain->cellCount();
    }
    counters_.voxelsInGrid = inGrid;
    counters_.plainCellsInGrid = plainCells;
}

bool RenderScene::ShowPlainCell(VoxelSpace& space, const Vector3Int& cell) {
    const Material* look = space.plain ? space.plain->MaterialAt(cell) : nullptr;
    if (!look) return false;
    space.grid.SetCell(cell, look, space.plain->VisibleAt(cell));
    return true;
}

void RenderScene::AttachCells(VoxelCells& cells) {
    std::unique_ptr<VoxelSpace>& slot = voxelSpaces_[cells.transform()];
    if (!slot) {
        slot = std::make_unique<VoxelSpace>();
        slot->parent = cells.transform();
    }
    VoxelSpace& space = *slot;
    if (!space.originSet) {
        space.grid.origin = Vector3::Zero();
        space.originSet = true;
    }
    const Vector3 o = space.grid.origin;
    if (space.plain || std::abs(o.x) > 0.01f || std::abs(o.y) > 0.01f || std::abs(o.z) > 0.01f) {
        // Shown by nobody; looked at again only when switched off and on.
        cells.attachment = {this, nullptr};
        Log::Error("VoxelCells on '{}': its space already has {}; its cells are not drawn", cells.name(),
                   space.plain ? "other cells" : "voxels off whole-metre cells");
        return;
    }
    space.plain = &cells;
    cells.attachment = {this, &space};
}

void RenderScene::ReleaseCells(VoxelCells& cells) {
    VoxelSpace* space = cells.attachment.space;
    const bool mine = cells.attachment.scene == this;
    if (!mine) return;
    cells.attachment = {};
    if (!space || space->plain != &cells) return;
    for (uint32_t n = 0; n < cells.boxCellCount(); ++n) {
        if (!cells.MaterialAt(n)) continue;
        const Vector3Int cell = cells.CellAt(n);
        if (!space->owners.contains(CellKey(cell))) space->grid.ClearCell(cell);
    }
    space->plain = nullptr;
}

void RenderScene::SyncCells(bool all) {
    for (VoxelCells* cells : RenderRegistry::Get().voxelCells.items()) {
        if (cells->attachment.scene && cells->attachment.scene != this) continue;  // another scene's
        bool every = all;
        if (!cells->attachment.scene) {
            AttachCells(*cells);
            every = true;
        }
        VoxelSpace* space = cells->attachment.space;
        cells->TakeChanges(cellChanges_);
        if (!space) continue;
        auto apply = [&](uint32_t n) {
            const Vector3Int cell = cells->CellAt(n);
            if (space->owners.contains(CellKey(cell))) return;  // a renderer holds it
            if (const Material* look = cells->MaterialAt(n))
                space->grid.SetCell(cell, look, cells->VisibleAt(n));
            else
                space->grid.ClearCell(cell);
        };
        if (every) {
            for (uint32_t n = 0; n < cells->boxCellCount(); ++n)
                if (cells->MaterialAt(n)) apply(n);
        } else {
            for (uint32_t n : cellChanges_) apply(n);
        }
    }
}

bool RenderScene::SyncVoxel(MeshRenderer& renderer) {
    static const Mesh* cube = Mesh::GetPrimitive("Cube").get();
    MeshRenderer* r = &renderer;
    auto& state = r->voxelState;
    if (state.inGrid && state.scene != this) return true;  // another scene's grid holds it
    if (!r->voxel()) {
        if (state.inGrid) ReleaseVoxel(*r);
        return !r->hearsPlacement();
    }
    // A voxel is placed in its parent's space: moving the parent moves its whole grid.
    const Transform* t = r->transform();
    const Transform* parent = t->parent();
    float placement[10];
    std::memcpy(placement, &t->localPosition(), sizeof(float) * 3);
    std::memcpy(placement + 3, &t->localRotation(), sizeof(float) * 4);
    std::memcpy(placement + 7, &t->localScale(), sizeof(float) * 3);
    const Material* material = r->sharedMaterial();
    const uint64_t version = material ? material->version() : 0;
    // Nothing about this voxel moved in its parent's space or changed since it was last seen.
    if (state.material == material && state.materialVersion == version && state.parent == parent &&
        std::equal(placement, placement + 10, state.placement) && (state.inGrid || material == nullptr))
        return !r->hearsPlacement();
    std::memcpy(state.placement, placement, sizeof placement);
    state.parent = parent;
    state.materialVersion = version;
    state.material = material;
    if (material) material->WatchChanges();

    const Matrix4x4 m = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    bool onGrid = material && !material->isTransparent() && r->mesh() == cube && AxisAlignedUnit(m);
    Vector3Int cell;
    VoxelSpace* space = nullptr;
    if (onGrid) {
        std::unique_ptr<VoxelSpace>& slot = voxelSpaces_[parent];
        if (!slot) {
            slot = std::make_unique<VoxelSpace>();
            slot->parent = parent;
        }
        space = slot.get();
        const Vector3 p = t->localPosition();
        if (!space->originSet) {
            // The first voxel fixes the grid's phase (cells may sit on whole or half metres).
            space->grid.origin = {p.x - std::round(p.x), p.y - std::round(p.y), p.z - std::round(p.z)};
            space->originSet = true;
        }
        const Vector3 g = p - space->grid.origin;
        cell = {int(std::lround(g.x)), int(std::lround(g.y)), int(std::lround(g.z))};
        onGrid = std::abs(g.x - float(cell.x)) < 0.01f && std::abs(g.y - float(cell.y)) < 0.01f &&
                 std::abs(g.z - float(cell.z)) < 0.01f;
    }
    if (state.inGrid && (!onGrid || state.space != space || !(cell == state.cell))) ReleaseVoxel(*r);
    state.material = material;  // ReleaseVoxel forgets it
    if (onGrid && !state.inGrid) {
        auto [it, added] = space->owners.try_emplace(CellKey(cell), r);
        if (it->second == r) {
            space->grid.SetCell(cell, material);
            state.scene = this;
            state.space = space;
            state.inGrid = true;
            state.cell = cell;
            RenderRegistry::Get().drawnAlone.Remove(r);
        } else {
            // Another voxel holds the cell: this one is drawn on its own; retry next frame.
            state.material = nullptr;
        }
    } else if (onGrid) {
        space->grid.SetCell(cell, material);  // same cell, new look
    }
    // Off the grid with a material, or beaten to the cell: looked at again next frame.
    return (!state.inGrid && material != nullptr) || !r->hearsPlacement();
}

const Material* RenderScene::SpriteMaterial(Texture* texture) {
    auto& slot = spriteMaterials_[texture];
    if (!slot) {
        slot = Material::Create(ShaderKind::Unlit);  // drawn in the blended pass
        if (texture) {
            // Keeps the texture alive while it is cached here (the key stays unique).
            for (SpriteRenderer* s : RenderRegistry::Get().sprites.items())
                if (s->sprite.Get() == texture) slot->SetMainTexture(s->sprite.shared());
        }
    }
    return slot.get();
}

void RenderScene::BuildFrame(RenderFrame& frame) {
    Scratch& scratch = *scratch_;
    for (CameraPass& pass : frame.passes) scratch.passes.push_back(std::move(pass));
    frame.Clear();
    frame.resolutionScale = ResolutionScale();
    counters_ = {};
    SyncVoxels();
    for (auto& [parent, space] : voxelSpaces_) counters_.chunksRebuilt += space->grid.RebuildDirty();

    // Lights: the brightest directional light is the sun; spots and points nearest the main camera.
    const Light* sunLight = nullptr;
    for (const Light* light : RenderRegistry::Get().lights.items())
        if (light->type == LightType::Directional && (!sunLight || light->intensity > sunLight->intensity))
            sunLight = light;
    if (sunLight) {
        frame.hasSun = true;
        frame.sun.type = int(LightType::Directional);
        frame.sun.direction = sunLight->transform()->forward();
        frame.sun.color = sunLight->color * sunLight->intensity;
    }
    Camera* mainCamera = Camera::main();
    const Vector3 eye = mainCamera ? mainCamera->transform()->position() : Vector3::Zero();
    for (const Light* light : RenderRegistry::Get().lights.items()) {
        if (light->type == LightType::Directional) continue;
        LightInfo info;
        info.type = int(light->type);
        info.position = light->transform()->position();
        info.direction = light->transform()->forward();
        info.color = light->color * light->intensity;
        info.range = std::max(light->range, 0.01f);
        const float half = std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
        info.cosOuter = light->type == LightType::Spot ? std::cos(half) : -1.0f;
        info.cosInner = light->type == LightType::Spot ? std::cos(half * 0.8f) : -1.0f;
        frame.localLights.push_back(info);
    }
    std::sort(frame.localLights.begin(), frame.localLights.end(), [&](const LightInfo& a, const LightInfo& b) {
        return (a.position - eye).SqrMagnitude() < (b.position - eye).SqrMagnitude();
    });
    if (frame.localLights.size() > size_t(RenderFrame::kMaxLocalLights))
        frame.localLights.resize(RenderFrame::kMaxLocalLights);

    const RenderSettings& settings = RenderSettings::Get();
    const Color sky = mainCamera ? mainCamera->backgroundColor : Color(0.63f, 0.79f, 0.93f);
    frame.ambientSky =
        settings.ambientFromSky ? Color::Lerp(sky, Color::White(), 0.25f) * 0.62f : settings.ambientSkyColor;
    frame.ambientGround = settings.ambientGroundColor;
    frame.fog = settings.fog;
    frame.fogStart = settings.fogStart;
    frame.fogEnd = settings.fogEnd;

    // Cameras with a target texture first, then the window's, each group by depth.
    std::vector<Camera*>& cameras = scratch.cameras;
    cameras = RenderRegistry::Get().cameras.items();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (bool(a->targetTexture) != bool(b->targetTexture)) return bool(a->targetTexture);
        return a->depth < b->depth;
    });
    for (Camera* camera : cameras) {
        CameraPass& pass = frame.passes.emplace_back();
        if (!scratch.passes.empty()) {
            pass = std::move(scratch.passes.back());
            scratch.passes.pop_back();
            ResetPass(pass);
        }
        GatherPass(*camera, frame, pass);
        if (camera == mainCamera && sunLight && sunLight->shadows != LightShadows::None) {
            pass.shadow.strength = std::clamp(sunLight->shadowStrength, 0.0f, 1.0f);
            pass.shadow.soft = sunLight->shadows == LightShadows::Soft;
            GatherShadows(*camera, frame, pass);
        }
    }
}

void RenderScene::GatherPass(const Camera& camera, RenderFrame& frame, CameraPass& pass) {
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.position = camera.transform()->position();
    pass.background = camera.backgroundColor;
    pass.clearFlags = camera.clearFlags;
    pass.target = camera.targetTexture.get();
    pass.width = camera.pixelWidth();
    pass.height = camera.pixelHeight();
    pass.farClip = camera.farClipPlane;
    const Frustum frustum(pass.projection * pass.view);
    const Vector3 forward = camera.transform()->forward();
    auto depthOf = [&](const Vector3& p) { return Vector3::Dot(p - pass.position, forward); };
    const DrawOrderView orderView{pass.position, forward, camera.orthographic};
    auto farthestOf = [&](const Bounds& box) { return std::sqrt(box.SqrFarthestDistance(pass.position)); };

    std::vector<Item>& opaque = scratch_->opaque;
    std::vector<Item>& transparent = scratch_->transparent;
    opaque.clear();
    transparent.clear();
    for (MeshRenderer* r : RenderRegistry::Get().drawnAlone.items()) {
        const Mesh* mesh = r->mesh();
        if (!mesh || mesh->triangles().empty()) continue;
        const Matrix4x4& m = r->transform()->localToWorldMatrix();
        const Bounds box = TransformBounds(mesh->bounds(), m);
        if (!frustum.Intersects(box)) {
            ++counters_.renderersCulled;
            continue;
        }
        ++counters_.renderersVisible;
        for (int s = 0; s < std::max(1, mesh->subMeshCount()); ++s) {
            const Material* material =
                r->materials.empty() ? nullptr : r->materials[size_t(std::min(s, int(r->materials.size()) - 1))].Get();
            Item item{mesh,
                      s,
                      material,
                      m,
                      Color::White(),
                      depthOf(box.center),
                      false,
                      0,
                      box,
                      NearDistance(box, orderView),
                      false,
                      farthestOf(box)};
            (material && material->isTransparent() ? transparent : opaque).push_back(item);
        }
    }
    static const Mesh* quad = Mesh::GetPrimitive("Quad").get();
    for (SpriteRenderer* s : RenderRegistry::Get().sprites.items()) {
        const Matrix4x4 m = s->transform()->localToWorldMatrix() * Matrix4x4::Scale({s->size.x, s->size.y, 1.0f});
        const Bounds box = TransformBounds(quad->bounds(), m);
        if (!frustum.Intersects(box)) {
            ++counters_.renderersCulled;
            continue;
        }
        ++counters_.renderersVisible;
        transparent.push_back({quad, 0, SpriteMaterial(s->sprite.Get()), m, s->color, depthOf(box.center), true,
                               s->sortingOrder, box, 0.0f, false, farthestOf(box)});
    }

    // Voxel chunks, placed by their space's matrix: one draw per chunk and material, nearest
    // chunks first so that the depth test rejects what they hide before it is shaded.
    using ChunkDraw = Scratch::ChunkDraw;
    std::vector<ChunkDraw>& chunkDraws = scratch_->chunkDraws;
    chunkDraws.clear();
    for (const auto& [parent, space] : voxelSpaces_) {
        const Matrix4x4 model = parent ? parent->localToWorldMatrix() : Matrix4x4::Identity();
        for (const auto& [key, chunk] : space->grid.chunks()) {
            if (!chunk.mesh) continue;
            const Bounds box = TransformBounds(chunk.bounds, model);
            if (!frustum.Intersects(box)) continue;
            ++counters_.chunksDrawn;
            chunkDraws.push_back({&chunk, uint32_t(frame.instances.size()), box.SqrDistance(pass.position),
                                  (box.center - pass.position).SqrMagnitude(), box, farthestOf(box)});
            frame.instances.push_back({model, Color::White()});
        }
    }
    std::sort(chunkDraws.begin(), chunkDraws.end(), [](const ChunkDraw& a, const ChunkDraw& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.centreDistance < b.centreDistance;
    });
    // Voxel ground covers most of the view where there is any. The other opaque draws that it
    // cannot hide, or that stand among its voxels (DrawBeforeChunk, against every chunk drawn),
    // go before it, so that the ground behind them is not shaded; the rest after it, so that the
    // level's ground under the block is not shaded where the block covers it (on the big dig
    // level 1.5-1.9 screens of fragments passed the depth test with that ground first, 1.2 after).
    for (Item& item : opaque)
        item.beforeChunks = std::all_of(chunkDraws.begin(), chunkDraws.end(), [&](const ChunkDraw& chunk) {
            return DrawBeforeChunk(item.box, chunk.box, orderView);
        });
    // Batch sorts each side, so the partition need not keep the order.
    const auto afterChunks =
        std::partition(opaque.begin(), opaque.end(), [](const Item& item) { return item.beforeChunks; });
    Batch({opaque.begin(), afterChunks}, frame, pass.opaque);
    for (const ChunkDraw& draw : chunkDraws)
        for (const auto& part : draw.chunk->parts)
            pass.opaque.push_back({draw.chunk->mesh.get(), part.subMesh, part.material.get(), false, draw.instance, 1,
                                   draw.chunk->mesh->HasFlatFaces(), draw.farthest});
    pass.earlyDraws = pass.opaque.size();
    Batch({afterChunks, opaque.end()}, frame, pass.opaque);
    // Transparent draws back to front, one instance each.
    std::stable_sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) {
        if (std::abs(a.depth - b.depth) > 1e-3f) return a.depth > b.depth;
        return a.order < b.order;
    });
    for (const Item& item : transparent) {
        pass.transparent.push_back({item.mesh, item.subMesh, item.material, item.doubleSided,
                                    uint32_t(frame.instances.size()), 1, false, item.farthest});
        frame.instances.push_back({item.model, item.tint});
    }

    for (Terrain* terrain : RenderRegistry::Get().terrains.items()) {
        const Mesh* mesh = terrain->mesh().get();
        const Matrix4x4& m = terrain->transform()->localToWorldMatrix();
        if (!mesh || !frustum.Intersects(TransformBounds(mesh->bounds(), m))) continue;
        TerrainDraw draw;
        draw.mesh = mesh;
        draw.model = m;
        draw.instance = uint32_t(frame.instances.size());
        frame.instances.push_back({m, Color::White()});
        draw.layerCount = std::min(int(terrain->layers.size()), Terrain::kMaxLayers);
        for (int i = 0; i < draw.layerCount; ++i) {
            const TerrainLayer& layer = terrain->layers[size_t(i)];
            draw.textures[i] = layer.texture.Get();
            draw.tints[i] = layer.tint;
            draw.tileSizes[i] = layer.tileSize;
        }
        pass.terrains.push_back(draw);
    }

    // Particles as quads facing the camera.
    const Matrix4x4& cameraMatrix = camera.transform()->localToWorldMatrix();
    const Vector3 right = cameraMatrix.MultiplyVector(Vector3::Right()).Normalized();
    const Vector3 up = cameraMatrix.MultiplyVector(Vector3::Up()).Normalized();
    size_t particleDraws = 0;  // the pass's draws from last frame are refilled, keeping their memory
    for (ParticleSystem* system : RenderRegistry::Get().particleSystems.items()) {
        if (system->particles().empty()) continue;
        if (particleDraws == pass.particles.size()) pass.particles.emplace_back();
        ParticleDraw& draw = pass.particles[particleDraws];
        draw.texture = system->texture.Get();
        draw.vertices.clear();
        draw.quadCount = 0;
        draw.vertices.reserve(system->particles().size() * 36);
        for (const Particle& p : system->particles()) {
            const float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            const float half = 0.5f * p.size * (1.0f + (system->endSize - 1.0f) * k);
            if (!frustum.Intersects(Bounds(p.position, Vector3::One() * (half * 2.0f)))) continue;
            const float a = p.rotation * Mathf::Deg2Rad;
            const Vector3 r = (right * std::cos(a) + up * std::sin(a)) * half;
            const Vector3 u = (up * std::cos(a) - right * std::sin(a)) * half;
            const Vector3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
            static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int c = 0; c < 4; ++c)
                draw.vertices.insert(draw.vertices.end(), {corners[c].x, corners[c].y, corners[c].z, kUv[c][0],
                                                           kUv[c][1], p.color.r, p.color.g, p.color.b, p.color.a});
            ++draw.quadCount;
        }
        if (draw.quadCount > 0) ++particleDraws;
    }
    pass.particles.resize(particleDraws);
}

void RenderScene::GatherShadows(const Camera& camera, RenderFrame& frame, CameraPass& pass) {
    const float distance = std::min(ShadowDistance(), camera.farClipPlane);
    if (distance <= camera.nearClipPlane) return;
    // A sphere around the slice of the view frustum that receives shadows.
    const Matrix4x4 inverse = (pass.projection * pass.view).Inverse();
    const Vector3 farCorner = inverse.MultiplyPoint({1, 1, 1});
    const Vector3 forward = camera.transform()->forward();
    const float farDepth = Vector3::Dot(farCorner - pass.position, forward);
    const float scale = farDepth > 0.0f ? distance / farDepth : 1.0f;
    Vector3 corners[8];
    int n = 0;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f}) {
            const Vector3 farPoint = inverse.MultiplyPoint({x, y, 1.0f});
            corners[n++] = inverse.MultiplyPoint({x, y, -1.0f});
            corners[n++] = pass.position + (farPoint - pass.position) * scale;
        }
    Vector3 centre = Vector3::Zero();
    for (const Vector3& c : corners) centre += c / 8.0f;
    float radius = 0.0f;
    for (const Vector3& c : corners) radius = std::max(radius, Vector3::Distance(c, centre));
    radius = std::ceil(radius);

    const Vector3 dir = frame.sun.direction.Normalized();
    const Vector3 upHint = std::abs(dir.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
    Matrix4x4 view = Matrix4x4::ViewLookAt(Vector3::Zero(), dir, upHint);
    // Snap the centre to whole shadow-map texels so shadows do not crawl as the camera moves.
    const float texel = 2.0f * radius / float(ShadowInfo::kMapSize);
    Vector3 lc = view.MultiplyPoint3x4(centre);
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    const float depthRange = radius + 80.0f;  // casters up to 80 m behind the receivers
    const Matrix4x4 projection =
        Matrix4x4::Ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, lc.z - depthRange, lc.z + radius);
    pass.shadow.enabled = true;
    pass.shadow.lightViewProjection = projection * view;
    const Frustum lightFrustum(pass.shadow.lightViewProjection);

    std::vector<Item>& casters = scratch_->casters;
    casters.clear();
    for (MeshRenderer* r : RenderRegistry::Get().drawnAlone.items()) {
        if (!r->castShadows) continue;
        const Mesh* mesh = r->mesh();
        if (!mesh || mesh->triangles().empty()) continue;
        const Material* material = r->sharedMaterial();
        if (material && material->isTransparent()) continue;
        const Matrix4x4& m = r->transform()->localToWorldMatrix();
        if (!lightFrustum.Intersects(TransformBounds(mesh->bounds(), m))) continue;
        // Drawn from both sides: thin planes and open meshes still cast.
        const Mesh* caster = ShadowCasterMesh(mesh, m, texel);
        for (int s = 0; s < std::max(1, caster->subMeshCount()); ++s)
            casters.push_back({caster, s, nullptr, m, Color::White(), 0.0f, true, 0});
    }
    Batch(casters, frame, pass.shadow.casters);
    for (const auto& [parent, space] : voxelSpaces_) {
        const Matrix4x4 model = parent ? parent->localToWorldMatrix() : Matrix4x4::Identity();
        for (const auto& [key, chunk] : space->grid.chunks()) {
            if (!chunk.mesh || !lightFrustum.Intersects(TransformBounds(chunk.bounds, model))) continue;
            // Every look at once: materials do not matter to the shadow map.
            pass.shadow.casters.push_back(
                {chunk.mesh.get(), DrawBatch::kWholeMesh, nullptr, false, uint32_t(frame.instances.size()), 1});
            frame.instances.push_back({model, Color::White()});
        }
    }
}

}  // namespace engine
