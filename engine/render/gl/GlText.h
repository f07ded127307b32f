#pragma once
// The statistics line over the frame (F3) in DejaVu Sans Mono, laid out by the shared Font
// code and drawn as interface quads. Without the font the overlay is skipped with one warning.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Font.h"

namespace engine::gl {

class GlText {
public:
    // Returns false (and adds nothing later) when no font file is found.
    bool Init(const std::filesystem::path& assetsRoot);
    // Adds `text` on a dark panel at the top-left corner of a `width` × `height` pixel target.
    void Append(UiDrawList& list, const std::string& text, int width, int height, float scale);

private:
    std::shared_ptr<Font> font_;
};

}  // namespace engine::gl
