/*
 * Collects interface quads as a flat vertex list plus batches, each a run of consecutive vertices
 * with one texture. AddQuad clips on the CPU and extends the last batch when the texture matches.
 * MergeBatches then joins runs of the same texture that are apart in the list, moving one only
 * past quads it does not overlap, so the picture stays the same with fewer batches. Everything
 * relies on six vertices a quad in a fixed corner order.
 */
#include "engine/render/UiDrawList.h"

#include <algorithm>

namespace engine {

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    ScreenRect r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
    // Rectangles that do not meet would come out inverted; they collapse to zero size instead,
    // which callers can test for.
    if (r.xMax < r.xMin) r.xMax = r.xMin;
    if (r.yMax < r.yMin) r.yMax = r.yMin;
    return r;
}

void UiDrawList::AddQuad(const Texture* texture, ScreenRect rect, float u0, float v0, float u1, float v1,
                         const Color& color, const ScreenRect* clip) {
    if (color.a <= 0.0f || rect.width() <= 0.0f || rect.height() <= 0.0f) return;
    if (clip) {
        const ScreenRect cut = rect.Intersect(*clip);
        if (cut.width() <= 0.0f || cut.height() <= 0.0f) return;
        // Texture coordinates move in proportion (v runs top to bottom, y bottom to top).
        const float du = (u1 - u0) / rect.width(), dv = (v1 - v0) / rect.height();
        // Each side moves by the part cut off: a quad from x 0 to 100 with u 0 to 1, clipped at x
        // 25, starts at u 0.25. Cutting 20 of 100 off the top moves v0 from 0 to 0.2.
        const float nu0 = u0 + (cut.xMin - rect.xMin) * du, nu1 = u1 - (rect.xMax - cut.xMax) * du;
        const float nv0 = v0 + (rect.yMax - cut.yMax) * dv, nv1 = v1 - (cut.yMin - rect.yMin) * dv;
        u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
        rect = cut;
    }
    // Only the last batch can grow, so textures A, B, A make three batches here.
    if (batches.empty() || batches.back().texture != texture)
        batches.push_back({texture, uint32_t(vertices.size()), 0});
    const UiVertex tl{rect.xMin, rect.yMax, u0, v0, color.r, color.g, color.b, color.a};
    const UiVertex tr{rect.xMax, rect.yMax, u1, v0, color.r, color.g, color.b, color.a};
    const UiVertex br{rect.xMax, rect.yMin, u1, v1, color.r, color.g, color.b, color.a};
    const UiVertex bl{rect.xMin, rect.yMin, u0, v1, color.r, color.g, color.b, color.a};
    // Two triangles sharing the top left to bottom right diagonal. QuadRect reads the corners at 0
    // and 2, so this order must not change alone.
    vertices.insert(vertices.end(), {tl, tr, br, tl, br, bl});
    batches.back().vertexCount += 6;
}

namespace {

// A quad's rectangle from its six vertices (top left first, bottom right third).
ScreenRect QuadRect(const UiVertex* quad) { return {quad[0].x, quad[2].y, quad[2].x, quad[0].y}; }

// True when the two share pixels: rectangles that only touch along an edge never do.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

// Reads the first quad unchecked, so the run must not be empty; MergeBatches skips empty ones
// beforehand.
ScreenRect Bounds(const UiVertex* vertices, const UiBatch& run) {
    ScreenRect box = QuadRect(vertices + run.firstVertex);
    for (uint32_t v = run.firstVertex + 6; v < run.firstVertex + run.vertexCount; v += 6) {
        const ScreenRect quad = QuadRect(vertices + v);
        box = {std::min(box.xMin, quad.xMin), std::min(box.yMin, quad.yMin), std::max(box.xMax, quad.xMax),
               std::max(box.yMax, quad.yMax)};
    }
    return box;
}

// How many groups back a run may move: bounds the work on a long list.
constexpr size_t kLookBack = 16;

}  // namespace

bool UiDrawList::Overlaps(const Group& group, const UiBatch& run, const ScreenRect& runBounds) const {
    // The bounds rule out most pairs cheaply; only then are quads compared one by one, since two
    // boxes can overlap while their quads do not.
    if (!Overlap(group.bounds, runBounds)) return false;
    for (uint32_t index : group.runs) {
        const UiBatch& other = batches[index];
        for (uint32_t a = other.firstVertex; a < other.firstVertex + other.vertexCount; a += 6) {
            const ScreenRect quad = QuadRect(&vertices[a]);
            if (!Overlap(quad, runBounds)) continue;
            for (uint32_t b = run.firstVertex; b < run.firstVertex + run.vertexCount; b += 6)
                if (Overlap(quad, QuadRect(&vertices[b]))) return true;
        }
    }
    return false;
}

// Sorts the runs into groups, then copies the vertices out group by group. For textures A, B, A,
// the second A joins the first if it overlaps no quad of B, giving two batches; otherwise it
// starts a third group.
void UiDrawList::MergeBatches() {
    size_t used = 0;  // groups in use; the rest keep their vectors for later frames
    auto& groups = groups_;
    for (uint32_t i = 0; i < batches.size(); ++i) {
        const UiBatch& run = batches[i];
        if (!run.vertexCount) continue;
        const ScreenRect box = Bounds(vertices.data(), run);
        // The latest group of this texture that the run can reach without passing over a quad it overlaps.
        Group* target = nullptr;
        // Walks from the newest group back, at most 16 of them. The texture test comes first
        // because joining a group appends after its quads, which keeps their order even where they
        // overlap.
        for (size_t g = used; g-- > 0 && used - g <= kLookBack;) {
            if (groups[g].texture == run.texture) {
                target = &groups[g];
                break;
            }
            // The run has to be drawn after this group, so it cannot move further back.
            if (Overlaps(groups[g], run, box)) break;
        }
        if (!target) {
            if (used == groups.size()) groups.push_back({});
            // Taken after the push_back, which may move the groups in memory.
            target = &groups[used++];
            target->texture = run.texture;
            target->bounds = box;
            target->runs.clear();
        }
        target->runs.push_back(i);
        target->bounds = {std::min(target->bounds.xMin, box.xMin), std::min(target->bounds.yMin, box.yMin),
                          std::max(target->bounds.xMax, box.xMax), std::max(target->bounds.yMax, box.yMax)};
    }
    // One group for each batch means the order is unchanged, so the copy can be skipped.
    if (used == batches.size()) return;  // nothing joined
    merged_.clear();
    mergedBatches_.clear();
    for (size_t g = 0; g < used; ++g) {
        UiBatch out{groups[g].texture, uint32_t(merged_.size()), 0};
        for (uint32_t index : groups[g].runs) {
            const UiBatch& run = batches[index];
            merged_.insert(merged_.end(), vertices.begin() + run.firstVertex,
                           vertices.begin() + run.firstVertex + run.vertexCount);
            out.vertexCount += run.vertexCount;
        }
        mergedBatches_.push_back(out);
    }
    // Swapping keeps the old buffers, and their capacity, for the next merge.
    vertices.swap(merged_);
    batches.swap(mergedBatches_);
}

}  // namespace engine
