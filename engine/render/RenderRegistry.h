#pragma once
// The enabled render components of the process, so that the renderer walks short lists
// instead of every object. Components join in OnEnable and leave in OnDisable.

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
class Terrain;
class VoxelCells;

// O(1) add and remove (a voxel field enables and disables thousands of renderers).
template <class T>
class ComponentList {
public:
    void Add(T* item) {
        if (where_.try_emplace(item, items_.size()).second) items_.push_back(item);
    }
    void Remove(T* item) {
        auto it = where_.find(item);
        if (it == where_.end()) return;
        const std::size_t index = it->second;
        where_.erase(it);
        if (index + 1 != items_.size()) {
            items_[index] = items_.back();  // order does not matter
            where_[items_[index]] = index;
        }
        items_.pop_back();
    }
    const std::vector<T*>& items() const { return items_; }

private:
    std::vector<T*> items_;
    std::unordered_map<T*, std::size_t> where_;
};

// Mesh renderers with O(1) add and remove and no hashing (a voxel field moves thousands in
// and out at once): each renderer keeps its index in the list in one of its slots.
class RendererList {
public:
    enum Slot { kDrawnAlone, kVoxelChanges, kSlotCount };
    explicit RendererList(Slot slot) : slot_(slot) {}
    void Add(MeshRenderer* renderer);
    void Remove(MeshRenderer* renderer);
    bool Contains(const MeshRenderer* renderer) const;
    const std::vector<MeshRenderer*>& items() const { return items_; }

private:
    Slot slot_;
    std::vector<MeshRenderer*> items_;
};

struct RenderRegistry {
    static RenderRegistry& Get();

    ComponentList<Camera> cameras;
    ComponentList<Light> lights;
    ComponentList<MeshRenderer> meshRenderers;
    // The enabled renderers that no voxel grid holds: the ones the passes draw one by one.
    RendererList drawnAlone{RendererList::kDrawnAlone};
    // Renderers whose voxel cell the render scene must look at again: their placement,
    // material or voxel flag changed, they were enabled, or they wait for a cell (off the grid
    // or beaten to it by another voxel).
    RendererList voxelChanges{RendererList::kVoxelChanges};
    ComponentList<SpriteRenderer> sprites;
    ComponentList<ParticleSystem> particleSystems;
    ComponentList<Terrain> terrains;
    // Cells drawn in a voxel grid without an object each (see VoxelCells).
    ComponentList<VoxelCells> voxelCells;
};

}  // namespace engine
