#pragma once
// The state of a block of terrain voxels as plain data, one byte a voxel by the terrain file's
// index k + W × (j + D × i): what a TerrainVoxel keeps, for voxels that have no object. A
// voxel's look is its depth layer's.

#include <cstddef>
#include <cstdint>
#include <vector>

class TerrainVoxel;

class VoxelField {
public:
    enum Flag : uint8_t {
        kDug = 1,
        kUnDiggable = 2,
        kVisible = 4,
        kVisibleOverride = 8,
        kTargetGhost = 16,
    };

    // `wide` × `deep` × `longCount` voxels, each with `flags`.
    void Reset(int wide, int deep, int longCount, uint8_t flags);
    int wide() const { return wide_; }
    int deep() const { return deep_; }
    int longCount() const { return long_; }
    int size() const { return int(flags_.size()); }
    int IndexOf(int k, int j, int i) const { return k + wide_ * (j + deep_ * i); }
    // The width index k, depth layer j and length index i of an index.
    void Coords(int index, int& k, int& j, int& i) const {
        k = index % wide_;
        j = (index / wide_) % deep_;
        i = index / (wide_ * deep_);
    }

    uint8_t flags(int index) const { return flags_[size_t(index)]; }
    void SetFlags(int index, uint8_t flags) { flags_[size_t(index)] = flags; }

    // What TerrainVoxel does with these flags: ShouldShow, and Dig (dug and hidden, unless
    // undiggable).
    static bool Shows(uint8_t flags) {
        return ((flags & kVisibleOverride) && (!(flags & kDug) || (flags & kTargetGhost))) || (flags & kVisible);
    }
    static uint8_t Dug(uint8_t flags) { return flags & kUnDiggable ? flags : uint8_t((flags | kDug) & ~kVisible); }
    // A voxel object's flags; and the reverse: its fields set from flags, its collider on
    // unless dug, its renderer shown by them.
    static uint8_t FlagsOf(const TerrainVoxel& voxel);
    static void Apply(uint8_t flags, TerrainVoxel& voxel);

private:
    int wide_ = 0, deep_ = 0, long_ = 0;
    std::vector<uint8_t> flags_;
};
