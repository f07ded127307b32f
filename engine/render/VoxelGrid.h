#pragma once
// A grid of unit cubes drawn as face-culled chunk meshes. Each cell holds a material (by
// look: materials that draw the same share an entry) and a visible flag; a chunk's mesh
// covers only the faces of visible cells that border an empty or hidden cell, a submesh per
// material, and is rebuilt lazily, only after a change that alters what the chunk shows.
// Evenly shaded faces of one look in one plane are merged into rectangles (VoxelChunkMesher),
// so the mesh holds fewer triangles than faces; face counts (`ChunkPart::faceCount`,
// `BuiltFaceCount`, `ComputeFaces`) still count cell faces.
//
// Cell (x, y, z) is the cube centred at origin + (x, y, z), spanning half a metre each way.
// Faces into a one-cell hole that is closed on all six sides are left out too (nobody can
// see them), so hiding a buried cell changes nothing.
//
// The render scene feeds it from MeshRenderers flagged `voxel`; terrain code may also fill a
// grid of its own directly and hand its chunks to the renderer.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math/Bounds.h"
#include "engine/core/math/VectorInt.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class VoxelGrid {
public:
    static constexpr int kChunkX = 32, kChunkY = 16, kChunkZ = 32;

    // One submesh of the chunk's mesh: the faces of one look.
    struct ChunkPart {
        std::shared_ptr<Material> material;  // a snapshot of the look the cells were given
        int subMesh = 0;
        int faceCount = 0;  // cell faces covered, however they were merged
    };
    struct Chunk {
        Vector3Int coord;
        std::vector<uint16_t> cells;  // palette id (0 = empty) | kHidden
        int occupied = 0;
        bool dirty = true;
        uint64_t buildCount = 0;
        Bounds bounds;  // of the built mesh, in the grid's space
        // One mesh per chunk with a submesh per material: drawn once per material, and in
        // one draw where materials do not matter (shadows).
        std::shared_ptr<Mesh> mesh;
        std::vector<ChunkPart> parts;
    };
    // One emitted face: the cell and the direction it faces (0..5 = +X, -X, +Y, -Y, +Z, -Z).
    struct Face {
        Vector3Int cell;
        int direction;
        bool operator==(const Face&) const = default;
    };

    VoxelGrid() = default;
    VoxelGrid(const VoxelGrid&) = delete;  // its look-up cache points into its own chunks
    VoxelGrid& operator=(const VoxelGrid&) = delete;

    // Position of cell (0, 0, 0) in the grid's space.
    Vector3 origin;

    // Sets a cell's look; null empties it. Returns true when anything changed.
    bool SetCell(const Vector3Int& cell, const Material* material, bool visible = true);
    bool SetVisible(const Vector3Int& cell, bool visible);
    void ClearCell(const Vector3Int& cell) { SetCell(cell, nullptr); }
    void Clear();
    // True when the cell holds a material (visible or not).
    bool HasCell(const Vector3Int& cell) const { return Raw(cell) != 0; }
    bool IsVisible(const Vector3Int& cell) const;
    // The look stored for a cell (a snapshot), or null.
    const Material* GetMaterial(const Vector3Int& cell) const;

    // Rebuilds the meshes of changed chunks. Returns how many were rebuilt.
    int RebuildDirty();
    bool HasDirtyChunks() const { return !dirtyChunks_.empty(); }
    const std::unordered_map<uint64_t, Chunk>& chunks() const { return chunks_; }
    const Chunk* FindChunk(const Vector3Int& chunkCoord) const;
    static Vector3Int ChunkOf(const Vector3Int& cell);

    // The faces the current cells call for (what RebuildDirty meshes), in no set order.
    std::vector<Face> ComputeFaces() const;
    // Faces in the built chunk meshes.
    int BuiltFaceCount() const;
    int materialCount() const;  // palette entries in use

private:
    static constexpr uint16_t kHidden = 0x8000;
    struct PaletteEntry {
        std::shared_ptr<Material> look;
        size_t hash = 0;
        int refs = 0;
    };

    class Window;  // a chunk's cells and those around it, copied for its build

    uint16_t Raw(const Vector3Int& cell) const;
    bool Solid(const Vector3Int& cell) const {
        const uint16_t v = Raw(cell);
        return v != 0 && !(v & kHidden);
    }
    // Whether a cell's face toward `direction` shows, over any reader of cells with
    // Solid(cell): the grid itself, or a Window (whose builds use its own indexed twin).
    template <class Cells>
    static bool FaceVisible(const Cells& cells, const Vector3Int& cell, int direction);
    // The chunk at `chunkCoord`, or null, through a small cache of recent answers (cells set
    // one after another mostly share their chunk and neighbours).
    Chunk* LookUp(const Vector3Int& chunkCoord);
    bool Write(Chunk& chunk, const Vector3Int& cell, uint16_t value);
    void MarkDirty(Chunk& chunk);
    uint16_t Acquire(const Material& material);
    void Release(uint16_t id);
    bool Mergeable(uint16_t id) const;
    void Build(Chunk& chunk);

    std::unordered_map<uint64_t, Chunk> chunks_;
    std::vector<uint64_t> dirtyChunks_;
    std::vector<PaletteEntry> palette_{PaletteEntry{}};
    std::unordered_multimap<size_t, uint16_t> paletteByHash_;
    std::vector<uint16_t> freeIds_;
    uint16_t lastAcquired_ = 0;  // tried first: neighbouring cells mostly share a look
    struct LookUpSlot {
        uint64_t key = ~uint64_t{0};  // no chunk's key
        Chunk* chunk = nullptr;       // null: no such chunk
    };
    std::array<LookUpSlot, 8> lookUps_{};  // emptied when chunks are made or cleared
};

}  // namespace engine
