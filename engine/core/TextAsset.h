#pragma once
// A text resource loaded by path ("OKVLocalizationFile" -> Resources/OKVLocalizationFile.json,
// or .txt): the file's bytes as they are.

#include <memory>
#include <string>

#include "engine/core/Resources.h"

namespace engine {

class TextAsset final : public Asset {
public:
    static constexpr const char* kExtension = ".json|.txt";
    static std::shared_ptr<TextAsset> Decode(std::string bytes, const std::string&, std::string&) {
        auto asset = std::make_shared<TextAsset>();
        asset->text = std::move(bytes);
        return asset;
    }

    std::string text;
};

}  // namespace engine
