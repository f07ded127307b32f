#pragma once
// What the interface layer hands the renderer each frame: textured, coloured quads in screen
// pixels (origin at the bottom left), grouped into runs that share a texture, drawn in order
// over the 3D scene. Plain data; the null backend never looks at it.

#include <cstdint>
#include <vector>

#include "engine/core/math/Color.h"

namespace engine {

class Texture;

// An axis-aligned rectangle in screen pixels.
struct ScreenRect {
    float xMin = 0.0f, yMin = 0.0f, xMax = 0.0f, yMax = 0.0f;

    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
    bool Contains(float x, float y) const { return x >= xMin && x < xMax && y >= yMin && y < yMax; }
    ScreenRect Intersect(const ScreenRect& o) const;
};

struct UiVertex {
    float x, y;  // screen pixels
    float u, v;  // v = 0 is the picture's top row
    float r, g, b, a;
};

// Triangles [firstVertex, firstVertex + vertexCount) sampling `texture` (null: plain white).
struct UiBatch {
    const Texture* texture = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;

    void Clear() {
        vertices.clear();
        batches.clear();
    }
    bool empty() const { return vertices.empty(); }
    // Adds a quad from (x0, y0) to (x1, y1) with texture coordinates (u0, v0) at the top left
    // and (u1, v1) at the bottom right. With `clip`, the part outside it is cut away (its
    // texture coordinates follow), so masks need no scissor state.
    void AddQuad(const Texture* texture, ScreenRect rect, float u0, float v0, float u1, float v1, const Color& color,
                 const ScreenRect* clip = nullptr);
    // Joins each run of quads to an earlier run of the same texture when no quad drawn in
    // between overlaps it, so that the list draws the same picture (blending only mixes
    // overlapping quads, and those keep their order) in fewer draws.
    void MergeBatches();

private:
    struct Group {
        const Texture* texture;
        ScreenRect bounds;
        std::vector<uint32_t> runs;  // indices into batches
    };
    bool Overlaps(const Group& group, const UiBatch& run, const ScreenRect& runBounds) const;
    // Reused from frame to frame.
    std::vector<Group> groups_;
    std::vector<UiVertex> merged_;
    std::vector<UiBatch> mergedBatches_;
};

}  // namespace engine
