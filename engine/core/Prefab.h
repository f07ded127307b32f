#pragma once
// An object template: plain data (the object tree as JSON) that Instantiate turns into
// live objects. Loaded from "<Resources>/<path>.prefab.json".

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"

namespace engine {

class Prefab final : public Asset {
public:
    static constexpr const char* kExtension = ".prefab.json";
    static std::shared_ptr<Prefab> Decode(std::string bytes, const std::string& file, std::string& error);
    // A template built in memory; `root` is one object entry.
    static std::shared_ptr<Prefab> FromJson(nlohmann::json root, std::string source = "(memory)");

    const nlohmann::json& root() const { return root_; }
    const std::string& source() const { return source_; }

private:
    nlohmann::json root_;
    std::string source_;
};

}  // namespace engine
