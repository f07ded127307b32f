#pragma once
// Assets loaded by path ("Levels/" + name) from the assets' Resources folder, cached,
// synchronously or in the background (polled once per frame), and released when
// nothing refers to them any more.
//
// An asset type T derives from Asset and provides
//   static constexpr const char* kExtension = ".prefab.json";   (or ".wav|.ogg": first found)
//   static std::shared_ptr<T> Decode(std::string bytes, const std::string& path, std::string& error);
// Decode must not touch the engine: background loads run it on a worker thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& path() const { return path_; }

private:
    friend class Resources;
    std::string path_;
};

// A background load. isDone() turns true on the first frame after the request (that frame
// waits for the decode if it has not finished); asset() is then the result (null when the
// load failed, with the reason logged).
template <class T>
class ResourceRequest {
public:
    bool isDone();
    std::shared_ptr<T> asset() { return isDone() ? asset_ : nullptr; }
    float progress() { return isDone() ? 1.0f : 0.0f; }

private:
    friend class Resources;
    struct Result {
        std::shared_ptr<T> asset;
        std::string error;
        std::string file;
    };
    std::string path_;
    std::future<Result> future_;
    std::shared_ptr<T> asset_;
    bool done_ = false;
    uint64_t frame_ = 0;  // frame of the request; never done within it
    class Resources* owner_ = nullptr;
};

class Resources {
public:
    explicit Resources(std::filesystem::path assetsRoot);

    const std::filesystem::path& assetsRoot() const { return root_; }
    std::filesystem::path FileFor(std::string_view path, std::string_view extension) const;

    template <class T>
    std::shared_ptr<T> Load(std::string_view path);
    template <class T>
    std::shared_ptr<ResourceRequest<T>> LoadAsync(std::string_view path);
    // Drops cached assets that nothing else holds. Returns how many were released.
    int UnloadUnusedAssets();
    size_t CachedCount() const { return cache_.size(); }

private:
    template <class T>
    friend class ResourceRequest;
    using Key = std::pair<std::type_index, std::string>;
    std::shared_ptr<Asset> Cached(const Key& key) const;
    void Store(const Key& key, std::shared_ptr<Asset> asset, const std::string& path);

    std::filesystem::path root_;
    std::map<Key, std::shared_ptr<Asset>> cache_;
};

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view path) {
    const Key key{std::type_index(typeid(T)), std::string(path)};
    if (auto cached = Cached(key)) return std::static_pointer_cast<T>(cached);
    const auto file = FileFor(path, T::kExtension);
    std::string error;
    auto bytes = ReadTextFile(file, &error);
    if (!bytes) {
        Log::Error("Resource '{}' not loaded: {} ({})", path, error, file.string());
        return nullptr;
    }
    auto asset = T::Decode(std::move(*bytes), file.string(), error);
    if (!asset) {
        Log::Error("Resource '{}' not loaded: {} ({})", path, error, file.string());
        return nullptr;
    }
    Store(key, asset, std::string(path));
    return asset;
}

// A scene-settable reference to an asset by its resource path.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    T* Get() const { return asset_.get(); }
    T* operator->() const { return asset_.get(); }
    explicit operator bool() const { return asset_ != nullptr; }
    const std::shared_ptr<T>& shared() const { return asset_; }
    void Set(std::shared_ptr<T> asset) {
        asset_ = std::move(asset);
        path_ = asset_ ? asset_->path() : std::string();
    }

    class Field final : public AssetField {
    public:
        explicit Field(AssetRef& ref) : ref_(ref) {}
        std::string& Path() override { return ref_.path_; }
        void Resolve() override;
        std::shared_ptr<Asset> Shared() const override { return ref_.asset_; }
        bool SetShared(std::shared_ptr<Asset> asset) override {
            auto typed = std::dynamic_pointer_cast<T>(asset);
            if (asset && !typed) return false;
            ref_.asset_ = std::move(typed);
            ref_.path_ = ref_.asset_ ? ref_.asset_->path() : std::string();
            return true;
        }

    private:
        AssetRef& ref_;
    };
    Field MakeField() { return Field(*this); }

private:
    std::string path_;
    std::shared_ptr<T> asset_;
};

}  // namespace engine

#include "engine/core/Engine.h"

// Definitions that need the engine (the current frame).
namespace engine {

template <class T>
std::shared_ptr<ResourceRequest<T>> Resources::LoadAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest<T>>();
    request->path_ = std::string(path);
    request->owner_ = this;
    request->frame_ = Engine::Current().time().frameCount;
    const Key key{std::type_index(typeid(T)), request->path_};
    if (auto cached = Cached(key)) {
        request->asset_ = std::static_pointer_cast<T>(cached);
        request->done_ = true;
        return request;
    }
    const auto file = FileFor(path, T::kExtension);
    request->future_ = std::async(std::launch::async, [file] {
        typename ResourceRequest<T>::Result result;
        result.file = file.string();
        auto bytes = ReadTextFile(file, &result.error);
        if (bytes) result.asset = T::Decode(std::move(*bytes), result.file, result.error);
        return result;
    });
    return request;
}

template <class T>
bool ResourceRequest<T>::isDone() {
    // Done on the first frame after the request, however fast or slow the loader thread (or
    // the cache) is: the decode overlaps the rest of the request's frame, and the next frame
    // waits for it if need be. So game code sees the same frame sequence on every run, and
    // with a fixed clock the result never depends on thread timing.
    if (Engine::Current().time().frameCount == frame_) return false;
    if (done_) return true;
    auto result = future_.get();
    done_ = true;
    if (!result.asset) {
        Log::Error("Resource '{}' not loaded: {} ({})", path_, result.error, result.file);
        return true;
    }
    const typename Resources::Key key{std::type_index(typeid(T)), path_};
    // Another load may have finished first; keep one copy.
    if (auto cached = owner_->Cached(key)) {
        asset_ = std::static_pointer_cast<T>(cached);
    } else {
        asset_ = result.asset;
        owner_->Store(key, asset_, path_);
    }
    return true;
}

}  // namespace engine

template <class T>
void engine::AssetRef<T>::Field::Resolve() {
    ref_.asset_ = ref_.path_.empty() ? nullptr : Engine::Current().resources().Load<T>(ref_.path_);
}
