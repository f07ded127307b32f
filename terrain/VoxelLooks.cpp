#include "terrain/VoxelLooks.h"

#include <map>
#include <tuple>

namespace VoxelLooks {
namespace {

// A variant is found again by its base and change; the weak base guards against a new material
// reusing a freed one's address.
struct Entry {
    std::weak_ptr<engine::Material> base;
    std::weak_ptr<engine::Texture> texture;
    std::weak_ptr<engine::Material> variant;
};
using Key = std::tuple<const engine::Material*, const engine::Texture*, int>;

std::map<Key, Entry>& Cache() {
    static std::map<Key, Entry> cache;
    return cache;
}

template <class Make>
std::shared_ptr<engine::Material> Variant(const std::shared_ptr<engine::Material>& base,
                                          const std::shared_ptr<engine::Texture>& texture, int shader, Make make) {
    auto& cache = Cache();
    const Key key{base.get(), texture.get(), shader};
    auto it = cache.find(key);
    if (it != cache.end() && it->second.base.lock() == base && it->second.texture.lock() == texture)
        if (auto variant = it->second.variant.lock()) return variant;
    // Looks of unloaded levels go at the next new look: a weak entry would otherwise keep its
    // material's and texture's storage for the life of the process.
    std::erase_if(cache, [](const auto& item) { return item.second.variant.expired(); });
    std::shared_ptr<engine::Material> variant = base->Clone();
    make(*variant);
    cache[key] = Entry{base, texture, variant};
    return variant;
}

}  // namespace

size_t CachedLooks() { return Cache().size(); }

std::shared_ptr<engine::Material> WithTexture(const std::shared_ptr<engine::Material>& base,
                                              const std::shared_ptr<engine::Texture>& texture) {
    if (!base || base->mainTexture() == texture.get()) return base;
    return Variant(base, texture, -1, [&](engine::Material& m) { m.SetMainTexture(texture); });
}

std::shared_ptr<engine::Material> WithShader(const std::shared_ptr<engine::Material>& base, engine::ShaderKind shader) {
    if (!base || base->shader() == shader) return base;
    return Variant(base, nullptr, int(shader), [&](engine::Material& m) { m.SetShader(shader); });
}

}  // namespace VoxelLooks
