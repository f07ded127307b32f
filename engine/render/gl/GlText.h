#pragma once
// The statistics line over the frame (F3) in DejaVu Sans Mono, laid out by the shared Font
// code and drawn as interface quads. The font is read when the line is first shown; without
// it the overlay is skipped with one warning.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Font.h"

namespace engine::gl {

class GlText {
public:
    // Where the font is looked for when the line is first drawn.
    void Init(const std::filesystem::path& assetsRoot) { assetsRoot_ = assetsRoot; }
    // Adds `text` on a dark panel at the top-left corner of a `width` × `height` pixel target.
    void Append(UiDrawList& list, const std::string& text, int width, int height, float scale);

private:
    std::filesystem::path assetsRoot_;
    std::shared_ptr<Font> font_;
    bool tried_ = false;
};

}  // namespace engine::gl
