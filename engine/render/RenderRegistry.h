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

struct RenderRegistry {
    static RenderRegistry& Get();

    ComponentList<Camera> cameras;
    ComponentList<Light> lights;
    ComponentList<MeshRenderer> meshRenderers;
    ComponentList<SpriteRenderer> sprites;
    ComponentList<ParticleSystem> particleSystems;
    ComponentList<Terrain> terrains;
};

}  // namespace engine
