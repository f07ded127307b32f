#include "engine/render/UiDrawList.h"

#include <algorithm>

namespace engine {

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    ScreenRect r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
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
        const float nu0 = u0 + (cut.xMin - rect.xMin) * du, nu1 = u1 - (rect.xMax - cut.xMax) * du;
        const float nv0 = v0 + (rect.yMax - cut.yMax) * dv, nv1 = v1 - (cut.yMin - rect.yMin) * dv;
        u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
        rect = cut;
    }
    if (batches.empty() || batches.back().texture != texture)
        batches.push_back({texture, uint32_t(vertices.size()), 0});
    const UiVertex tl{rect.xMin, rect.yMax, u0, v0, color.r, color.g, color.b, color.a};
    const UiVertex tr{rect.xMax, rect.yMax, u1, v0, color.r, color.g, color.b, color.a};
    const UiVertex br{rect.xMax, rect.yMin, u1, v1, color.r, color.g, color.b, color.a};
    const UiVertex bl{rect.xMin, rect.yMin, u0, v1, color.r, color.g, color.b, color.a};
    vertices.insert(vertices.end(), {tl, tr, br, tl, br, bl});
    batches.back().vertexCount += 6;
}

}  // namespace engine
