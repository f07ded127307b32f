/*
 * Keeps a sparse grid of voxel cells in chunks and turns changed chunks into meshes. A cell is one
 * 16-bit value: a palette id, or 0 for empty, combined with kHidden when it is not drawn. SetCell
 * and SetVisible both go through Write, which marks the chunk and the neighbours it may affect as
 * dirty. Nothing is meshed until RebuildDirty runs Build, which copies the surroundings into a
 * Window, feeds visible faces to a VoxelChunkMesher and joins the results into one mesh. Palette
 * entries are counted by the cells using them, so an id from Acquire needs a matching Release.
 */
#include "engine/render/VoxelGrid.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/VoxelChunkMesher.h"

namespace engine {

namespace {

constexpr Vector3Int kDirections[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Rounds toward minus infinity, where plain division would round toward zero and put cells on both
// sides of 0 into chunk 0. With b = 16, a = -1 gives -((1 + 15) / 16) = -1, and a = -17 gives -(32
// / 16) = -2. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Packs a chunk coordinate into 21 bits per axis. The bias makes negative values non-negative, so
// the fields stay apart only while each coordinate lies in -2^20 to 2^20 - 1; beyond that two
// chunks could share a key.
uint64_t Key(const Vector3Int& c) {
    constexpr int64_t kBias = 1 << 20;
    return (uint64_t(c.x + kBias) << 42) | (uint64_t(c.y + kBias) << 21) | uint64_t(c.z + kBias);
}

// `chunk` must be the chunk that holds `cell`, or the index falls outside the array or on another
// cell. x varies fastest, so a row along x is contiguous; Window's copy and Build's row pointer
// both rely on that.
size_t LocalIndex(const Vector3Int& cell, const Vector3Int& chunk) {
    const int x = cell.x - chunk.x * VoxelGrid::kChunkX;
    const int y = cell.y - chunk.y * VoxelGrid::kChunkY;
    const int z = cell.z - chunk.z * VoxelGrid::kChunkZ;
    return (size_t(y) * VoxelGrid::kChunkZ + size_t(z)) * VoxelGrid::kChunkX + size_t(x);
}

}  // namespace

Vector3Int VoxelGrid::ChunkOf(const Vector3Int& cell) {
    return {FloorDiv(cell.x, kChunkX), FloorDiv(cell.y, kChunkY), FloorDiv(cell.z, kChunkZ)};
}

uint16_t VoxelGrid::Raw(const Vector3Int& cell) const {
    const Vector3Int chunk = ChunkOf(cell);
    auto it = chunks_.find(Key(chunk));
    return it == chunks_.end() ? 0 : it->second.cells[LocalIndex(cell, chunk)];
}

bool VoxelGrid::IsVisible(const Vector3Int& cell) const { return Solid(cell); }

const Material* VoxelGrid::GetMaterial(const Vector3Int& cell) const {
    // The hidden bit is masked off, so a hidden cell still reports its look; only an empty cell
    // gives null.
    const uint16_t id = Raw(cell) & uint16_t(~kHidden);
    return id ? palette_[id].look.get() : nullptr;
}

const VoxelGrid::Chunk* VoxelGrid::FindChunk(const Vector3Int& chunkCoord) const {
    auto it = chunks_.find(Key(chunkCoord));
    return it == chunks_.end() ? nullptr : &it->second;
}

// Returns the id of an equal look, adding one reference that the caller must store in a cell or
// give back through Release. Tries the last id used, then the entries with the same hash, then
// makes a new entry. 0 means the palette is full, and holds no reference.
uint16_t VoxelGrid::Acquire(const Material& material) {
    // Filling many cells with one look stops here without hashing. The entry may have been
    // released since, which leaves its look null, so that is tested before comparing.
    if (PaletteEntry& last = palette_[lastAcquired_]; last.look && last.look->SameLook(material)) {
        ++last.refs;
        return lastAcquired_;
    }
    const size_t hash = material.LookHash();
    auto [first, last] = paletteByHash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        PaletteEntry& entry = palette_[it->second];
        if (entry.look->SameLook(material)) {
            ++entry.refs;
            lastAcquired_ = it->second;
            return it->second;
        }
    }
    uint16_t id;
    if (!freeIds_.empty()) {
        id = freeIds_.back();
        freeIds_.pop_back();
    } else {
        // An id shares its 16 bits with kHidden, so it has to stay below that flag.
        if (palette_.size() >= kHidden) {
            Log::Error("Voxel grid: more than {} distinct materials; cell left empty", kHidden - 1);
            return 0;
        }
        id = uint16_t(palette_.size());
        palette_.emplace_back();
    }
    material.mainTexture();  // resolve a texture named by path before taking the snapshot
    // The entry holds a clone, so the caller changing its material later cannot make the entry
    // disagree with the hash it is filed under.
    palette_[id] = PaletteEntry{material.Clone(), hash, 1};
    paletteByHash_.emplace(hash, id);
    lastAcquired_ = id;
    return id;
}

// Drops one reference. The last one removes the hash entry, frees the look and puts the id up for
// reuse, so no cell may still hold the id by then. Id 0 has no count and is ignored.
void VoxelGrid::Release(uint16_t id) {
    if (id == 0) return;
    PaletteEntry& entry = palette_[id];
    if (--entry.refs > 0) return;
    // Different looks can share a hash, so the entry to erase is found by its id; erasing by hash
    // alone would take the others with it.
    auto [first, last] = paletteByHash_.equal_range(entry.hash);
    for (auto it = first; it != last; ++it)
        if (it->second == id) {
            paletteByHash_.erase(it);
            break;
        }
    entry.look.reset();
    freeIds_.push_back(id);
}

// A small cache in front of chunks_, one slot per hash value, where a newcomer replaces what was
// there. It remembers missing chunks as null too, so adding or removing chunks has to reset it.
VoxelGrid::Chunk* VoxelGrid::LookUp(const Vector3Int& chunkCoord) {
    const uint64_t key = Key(chunkCoord);
    // Folding the key mixes all three axes into the low bits. Without it, chunks that differ only
    // in x or y would land in the same slot whenever the slot count is a power of two.
    LookUpSlot& slot = lookUps_[(key ^ (key >> 21) ^ (key >> 42)) % lookUps_.size()];
    if (slot.key != key) {
        auto it = chunks_.find(key);
        slot = {key, it == chunks_.end() ? nullptr : &it->second};
    }
    return slot.chunk;
}

// Returns whether the cell changed. A null material empties the cell, and so does a look that
// finds no room in the palette.
bool VoxelGrid::SetCell(const Vector3Int& cell, const Material* material, bool visible) {
    // The new reference is taken before the old one is dropped. When only visibility differs, both
    // are the same id, and releasing first could free the entry about to be stored.
    const uint16_t id = material ? Acquire(*material) : 0;
    const uint16_t value = id == 0 ? 0 : uint16_t(id | (visible ? 0 : kHidden));
    const Vector3Int chunkCoord = ChunkOf(cell);
    Chunk* chunk = LookUp(chunkCoord);
    if (!chunk) {
        if (value == 0) return false;  // empty already
        chunk = &chunks_.try_emplace(Key(chunkCoord)).first->second;
        lookUps_.fill({});  // their answers of "no such chunk" may be out of date
        chunk->coord = chunkCoord;
        chunk->cells.assign(size_t(kChunkX) * kChunkY * kChunkZ, 0);
        // MarkDirty passes over a chunk already flagged dirty, so Write below would not queue this
        // one and it would never be built.
        dirtyChunks_.push_back(Key(chunkCoord));  // new chunks start dirty
    }
    const uint16_t old = chunk->cells[LocalIndex(cell, chunkCoord)];
    if (old == value) {
        // The cell already holds its own reference to this id, so the one just acquired is given
        // back.
        Release(id);
        return false;
    }
    Write(*chunk, cell, value);
    Release(uint16_t(old & ~kHidden));
    return true;
}

bool VoxelGrid::SetVisible(const Vector3Int& cell, bool visible) {
    Chunk* chunk = LookUp(ChunkOf(cell));
    if (!chunk) return false;
    const uint16_t old = chunk->cells[LocalIndex(cell, chunk->coord)];
    if (old == 0) return false;
    return Write(*chunk, cell, uint16_t(visible ? (old & ~kHidden) : (old | kHidden)));
}

// Stores the value and marks what must be rebuilt, but leaves reference counts alone: SetCell
// settles them itself, and SetVisible keeps the same id.
bool VoxelGrid::Write(Chunk& chunk, const Vector3Int& cell, uint16_t value) {
    const Vector3Int& chunkCoord = chunk.coord;
    uint16_t& slot = chunk.cells[LocalIndex(cell, chunkCoord)];
    if (slot == value) return false;
    const bool wasSolid = slot != 0 && !(slot & kHidden);
    const bool isSolid = value != 0 && !(value & kHidden);
    // Hidden cells count as occupied, so 0 means that no cell in the chunk holds a look, and such
    // a chunk can be skipped.
    chunk.occupied += (value != 0) - (slot != 0);
    slot = value;
    MarkDirty(chunk);
    const Vector3Int local(cell.x - chunkCoord.x * kChunkX, cell.y - chunkCoord.y * kChunkY,
                           cell.z - chunkCoord.z * kChunkZ);
    const Vector3Int size(kChunkX, kChunkY, kChunkZ);
    // Faces up to `reach` cells away depend on this one: two when its solidity changes (the
    // closed-hole test looks two steps out), otherwise one (a new look on the chunk's border
    // moves where its border strips end, which the chunks beside it mesh their own edges to).
    // Only the chunks within that reach of the cell are rebuilt too.
    const int reach = wasSolid != isSolid ? 2 : 1;
    // With a reach of 2, a cell at local x = 1 gives 1 - 2 < 0, so the chunk on the low side joins
    // in; at x = 2 that side is left alone. A cell near a corner reaches along several axes, and
    // the loops below then visit the diagonal chunks as well.
    Vector3Int low, high;  // chunk offsets within reach, per axis
    for (int a = 0; a < 3; ++a) {
        low[a] = local[a] - reach < 0 ? -1 : 0;
        high[a] = local[a] + reach >= size[a] ? 1 : 0;
    }
    if (low == Vector3Int() && high == Vector3Int()) return true;  // well inside its chunk
    for (int dx = low.x; dx <= high.x; ++dx)
        for (int dy = low.y; dy <= high.y; ++dy)
            for (int dz = low.z; dz <= high.z; ++dz) {
                // Along one axis only for a new look: faces of the same cell change, not its corners.
                if (reach == 1 && std::abs(dx) + std::abs(dy) + std::abs(dz) != 1) continue;
                if (dx == 0 && dy == 0 && dz == 0) continue;
                if (Chunk* other = LookUp(chunkCoord + Vector3Int(dx, dy, dz))) MarkDirty(*other);
            }
    return true;
}

void VoxelGrid::MarkDirty(Chunk& chunk) {
    if (chunk.dirty) return;  // already queued
    chunk.dirty = true;
    dirtyChunks_.push_back(Key(chunk.coord));
}

void VoxelGrid::Clear() {
    chunks_.clear();
    lookUps_.fill({});
    dirtyChunks_.clear();
    palette_.assign(1, PaletteEntry{});
    paletteByHash_.clear();
    freeIds_.clear();
}

// The cells of one chunk and of the three cells around it, copied once for the chunk's build:
// its faces, their shades and the neighbours' face keys reach at most three cells out, and
// reading them here by index spares a chunk lookup per question.
class VoxelGrid::Window {
public:
    static constexpr int kReach = 3;
    static constexpr int kX = kChunkX + 2 * kReach, kY = kChunkY + 2 * kReach, kZ = kChunkZ + 2 * kReach;
    // Index steps along x, y and z, and toward each direction (+X, -X, +Y, -Y, +Z, -Z).
    static constexpr ptrdiff_t kAxisStep[3] = {1, ptrdiff_t(kX) * kZ, kX};
    static constexpr ptrdiff_t kStep[6] = {kAxisStep[0],  -kAxisStep[0], kAxisStep[1],
                                           -kAxisStep[1], kAxisStep[2],  -kAxisStep[2]};

    Window(const VoxelGrid& grid, const Vector3Int& chunkCoord)
        : first_(chunkCoord.x * kChunkX - kReach, chunkCoord.y * kChunkY - kReach, chunkCoord.z * kChunkZ - kReach),
          cells_(size_t(kX) * kY * kZ, 0),
          solid_(cells_.size(), 0) {
        for (int cx = -1; cx <= 1; ++cx)
            for (int cy = -1; cy <= 1; ++cy)
                for (int cz = -1; cz <= 1; ++cz) {
                    const Vector3Int coord = chunkCoord + Vector3Int(cx, cy, cz);
                    const Chunk* chunk = grid.FindChunk(coord);
                    if (!chunk || chunk->occupied == 0) continue;
                    // The part of that chunk inside the window, in window coordinates.
                    const Vector3Int size(kChunkX, kChunkY, kChunkZ), extent(kX, kY, kZ);
                    // For the chunk on the low side, start is kReach - kChunkX, so clamping leaves
                    // window columns 0 to 2. The chunk being built starts at 3, and the one on the
                    // high side gives its first three columns.
                    Vector3Int low, high;
                    for (int a = 0; a < 3; ++a) {
                        const int start = coord[a] * size[a] - first_[a];
                        low[a] = std::max(start, 0);
                        high[a] = std::min(start + size[a], extent[a]);
                    }
                    for (int y = low.y; y < high.y; ++y)
                        for (int z = low.z; z < high.z; ++z) {
                            const Vector3Int from = first_ + Vector3Int(low.x, y, z);
                            std::copy_n(&chunk->cells[LocalIndex(from, coord)], high.x - low.x,
                                        &cells_[WindowIndex(Vector3Int(low.x, y, z))]);
                        }
                }
        // Empty and hidden cells both count as open here, so a hidden cell exposes the faces of
        // its neighbours and casts no shade on them.
        for (size_t i = 0; i < cells_.size(); ++i) solid_[i] = cells_[i] != 0 && !(cells_[i] & kHidden);
    }

    size_t IndexOf(const Vector3Int& cell) const { return WindowIndex(cell - first_); }
    uint16_t Raw(size_t i) const { return cells_[i]; }
    bool Solid(size_t i) const { return solid_[i] != 0; }
    bool Solid(const Vector3Int& cell) const { return Solid(IndexOf(cell)); }

    // As FaceVisible and FaceShades below, for the cell at index `i`.
    bool FaceVisibleAt(size_t i, int direction) const {
        // The test steps twice from `i` without a bounds check, so the cell must lie at least two
        // cells inside the window. With kReach at 3 that holds for the chunk's cells and those one
        // cell outside it. A negative step wraps as size_t, and the sum wraps back to the smaller
        // index.
        const size_t next = i + size_t(kStep[direction]);
        if (solid_[next]) return false;
        for (ptrdiff_t step : kStep)
            if (!solid_[next + size_t(step)]) return true;
        return false;  // a closed one-cell hole
    }
    // Occlusion of a visible face's corners (0 darkest .. 3 open), in the mesher's corner order.
    void FaceShadesAt(size_t i, int direction, int (&ao)[4]) const {
        const int axis = direction / 2;
        const ptrdiff_t u = kAxisStep[(axis + 1) % 3], w = kAxisStep[(axis + 2) % 3];
        const size_t front = i + size_t(kStep[direction]);
        static constexpr int kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            const ptrdiff_t su = kCorners[k][0] * u, sw = kCorners[k][1] * w;
            const bool side1 = solid_[front + size_t(su)], side2 = solid_[front + size_t(sw)];
            const bool corner = solid_[front + size_t(su + sw)];
            // Two solid sides hide the corner cell, so its state must not matter and the result is
            // 0 either way. Otherwise each solid cell takes off one level: one side and the corner
            // give 3 - 1 - 1 = 1.
            ao[k] = side1 && side2 ? 0 : 3 - int(side1) - int(side2) - int(corner);
        }
    }

private:
    static size_t WindowIndex(const Vector3Int& p) { return (size_t(p.y) * kZ + size_t(p.z)) * kX + size_t(p.x); }

    Vector3Int first_;  // the grid cell at the window's (0, 0, 0)
    std::vector<uint16_t> cells_;
    std::vector<uint8_t> solid_;  // visible cells
};

template <class Cells>
bool VoxelGrid::FaceVisible(const Cells& cells, const Vector3Int& cell, int direction) {
    const Vector3Int next = cell + kDirections[direction];
    if (cells.Solid(next)) return false;
    for (const Vector3Int& d : kDirections)
        if (!cells.Solid(next + d)) return true;
    return false;  // a closed one-cell hole
}

// Scans every occupied chunk and asks the grid itself about neighbours, across chunk borders too.
// It uses neither the dirty flags nor the built meshes, so it reflects edits that have not been
// meshed yet.
std::vector<VoxelGrid::Face> VoxelGrid::ComputeFaces() const {
    std::vector<Face> faces;
    for (const auto& [key, chunk] : chunks_) {
        if (chunk.occupied == 0) continue;
        for (int y = 0; y < kChunkY; ++y)
            for (int z = 0; z < kChunkZ; ++z)
                for (int x = 0; x < kChunkX; ++x) {
                    const Vector3Int cell(chunk.coord.x * kChunkX + x, chunk.coord.y * kChunkY + y,
                                          chunk.coord.z * kChunkZ + z);
                    const uint16_t v = chunk.cells[LocalIndex(cell, chunk.coord)];
                    if (v == 0 || (v & kHidden)) continue;
                    for (int d = 0; d < 6; ++d)
                        if (FaceVisible(*this, cell, d)) faces.push_back({cell, d});
                }
    }
    return faces;
}

// The queue holds keys, so each chunk is looked up again, and one that is gone or no longer dirty
// is passed over. A chunk that lost all its cells still goes through Build, which drops its old
// mesh, and is included in the count returned.
int VoxelGrid::RebuildDirty() {
    int rebuilt = 0;
    for (uint64_t key : dirtyChunks_) {
        auto it = chunks_.find(key);
        if (it == chunks_.end() || !it->second.dirty) continue;
        Build(it->second);
        ++rebuilt;
    }
    dirtyChunks_.clear();
    return rebuilt;
}

// A look may merge across cells when its texture repeats every whole cell: a clamped
// texture, or a scale that is not a whole number, would look different on one stretched quad.
bool VoxelGrid::Mergeable(uint16_t id) const {
    const Material& look = *palette_[id].look;
    if (!look.vertexColors()) return true;  // shading unseen; only the texture matters
    const Texture* texture = look.mainTexture();
    if (!texture) return true;
    const Vector2& scale = look.mainTextureScale();
    return texture->wrapMode() == TextureWrapMode::Repeat && scale.x == std::round(scale.x) &&
           scale.y == std::round(scale.y);
}

void VoxelGrid::Build(Chunk& chunk) {
    chunk.dirty = false;
    ++chunk.buildCount;
    chunk.parts.clear();
    chunk.mesh.reset();
    chunk.bounds = Bounds();
    if (chunk.occupied == 0) return;
    const Vector3Int firstCell(chunk.coord.x * kChunkX, chunk.coord.y * kChunkY, chunk.coord.z * kChunkZ);
    const Window window(*this, chunk.coord);
    // -1 means not asked yet. The answer depends only on the id, so each look is examined at most
    // once per build, however many faces use it.
    std::vector<int8_t> mergeable(palette_.size(), -1);  // by palette id, once known
    auto isMergeable = [&](uint16_t id) {
        if (mergeable[id] < 0) mergeable[id] = Mergeable(id) ? 1 : 0;
        return mergeable[id] == 1;
    };
    // How the chunk holding `cell` meshes its face toward `direction` (see VoxelChunkMesher).
    auto faceKey = [&](const Vector3Int& local, int direction) {
        const size_t i = window.IndexOf(firstCell + local);
        if (!window.Solid(i) || !window.FaceVisibleAt(i, direction)) return VoxelChunkMesher::kNoFace;
        // Solid cells have the hidden bit clear, so the raw value is the id itself.
        const uint16_t id = window.Raw(i);
        int ao[4];
        window.FaceShadesAt(i, direction, ao);
        // This has to be the same choice that VoxelChunkMesher::Add makes when the neighbouring
        // chunk is built. If the two differed, this chunk would misjudge where the neighbour's
        // strips end and leave out vertices along the shared border.
        if (!isMergeable(id) || ao[0] != ao[1] || ao[0] != ao[2] || ao[0] != ao[3])
            return VoxelChunkMesher::kSingleFace;
        return VoxelChunkMesher::MergeKey(id, ao[0]);
    };
    VoxelChunkMesher mesher({kChunkX, kChunkY, kChunkZ},
                            {[&](const Vector3Int& local) { return window.Solid(firstCell + local); }, faceKey});

    for (int y = 0; y < kChunkY; ++y)
        for (int z = 0; z < kChunkZ; ++z) {
            const uint16_t* row = &chunk.cells[(size_t(y) * kChunkZ + size_t(z)) * kChunkX];
            const size_t rowInWindow = window.IndexOf(firstCell + Vector3Int(0, y, z));
            for (int x = 0; x < kChunkX; ++x) {
                const uint16_t v = row[x];
                if (v == 0 || (v & kHidden)) continue;
                const size_t i = rowInWindow + size_t(x);
                bool merges = false, looked = false;
                for (int d = 0; d < 6; ++d) {
                    if (!window.FaceVisibleAt(i, d)) continue;
                    // Looked up at the first visible face, so buried cells never ask.
                    if (!looked) merges = isMergeable(v), looked = true;
                    int ao[4];
                    window.FaceShadesAt(i, d, ao);
                    mesher.Add({x, y, z}, d, v, ao, merges);
                }
            }
        }

    // Starting from inverted infinite bounds lets the first vertex set both ends. If no face is
    // emitted they stay infinite, which is why empty chunks get default bounds at the end.
    Vector3 mn = Vector3::PositiveInfinity(), mx = Vector3::NegativeInfinity();
    std::map<uint16_t, VoxelChunkMesher::Part> built = mesher.Finish(origin, firstCell, mn, mx);
    if (!built.empty()) {
        // Concatenate the looks into one mesh, a submesh each.
        std::vector<Vector3> v, n;
        std::vector<Vector2> uv;
        std::vector<Color> c;
        std::vector<std::vector<uint32_t>> lists;
        for (auto& [id, b] : built) {
            // Each look's indices start at 0 and must be shifted past the vertices already joined,
            // so this is read before inserting. If the first look has 8 vertices, index 0 of the
            // second becomes 8.
            const uint32_t base = uint32_t(v.size());
            v.insert(v.end(), b.v.begin(), b.v.end());
            n.insert(n.end(), b.n.begin(), b.n.end());
            uv.insert(uv.end(), b.uv.begin(), b.uv.end());
            c.insert(c.end(), b.c.begin(), b.c.end());
            auto& list = lists.emplace_back();
            list.reserve(b.t.size());
            for (uint32_t i : b.t) list.push_back(base + i);
            // The part is given the look rather than its id, because an id can be released and
            // reused for another look before this chunk is built again.
            chunk.parts.push_back({palette_[id].look, int(lists.size() - 1), b.faces});
        }
        chunk.mesh = std::make_shared<Mesh>("VoxelChunk");
        chunk.mesh->SetVertices(std::move(v));
        chunk.mesh->SetNormals(std::move(n));
        chunk.mesh->SetUVs(std::move(uv));
        chunk.mesh->SetColors(std::move(c));
        chunk.mesh->SetSubMeshes(lists);
    }
    chunk.bounds = chunk.parts.empty() ? Bounds() : Bounds::FromMinMax(mn, mx);
}

// Counts cell faces, not triangles: a merged rectangle of 4 by 3 adds 12. The numbers come from
// each chunk's last build, so a dirty chunk still counts its old faces.
int VoxelGrid::BuiltFaceCount() const {
    int faces = 0;
    for (const auto& [key, chunk] : chunks_)
        for (const ChunkPart& part : chunk.parts) faces += part.faceCount;
    return faces;
}

// Leaves out entry 0, which stands for empty, and the ids waiting for reuse: 6 entries with 2 free
// give 6 - 1 - 2 = 3.
int VoxelGrid::materialCount() const { return int(palette_.size() - 1 - freeIds_.size()); }

}  // namespace engine
