/*
 * Finds asset files under the root's "Resources" folder and holds decoded assets in a map keyed by
 * type and path. Load asks the cache first, then FileFor, and stores what it decoded.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {

Resources::Resources(std::filesystem::path assetsRoot) : root_(std::move(assetsRoot)) {}

std::filesystem::path Resources::FileFor(std::string_view path, std::string_view extensions) const {
    // `extensions` may list several, separated by '|': the first file that exists wins.
    std::filesystem::path first;
    // With ".wav|.ogg" the first pass tries ".wav" (bar 4), the second ".ogg" (bar 9, the size);
    // start is then 10 and the loop ends.
    size_t start = 0;
    while (start <= extensions.size()) {
        const size_t bar = std::min(extensions.find('|', start), extensions.size());
        auto candidate = root_ / "Resources" / (std::string(path) + std::string(extensions.substr(start, bar - start)));
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) return candidate;
        if (first.empty()) first = candidate;
        start = bar + 1;
    }
    // When no candidate exists, the first one is returned so that the load error can name a file.
    return first;
}

std::shared_ptr<Asset> Resources::Cached(const Key& key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : it->second;
}

void Resources::Store(const Key& key, std::shared_ptr<Asset> asset, const std::string& path) {
    asset->path_ = path;
    cache_[key] = std::move(asset);
}

int Resources::UnloadUnusedAssets() {
    int released = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A count of one means the cache is the sole owner.
        if (it->second.use_count() == 1) {
            it = cache_.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

}  // namespace engine
