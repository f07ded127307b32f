/*
 * Keeps a picture on the CPU and paints brush marks into it at points on the object's mesh. Paint
 * turns a world position into a texture coordinate through SurfaceUV, and PaintAt blends the brush
 * into the pixels around it and uploads the result. They share one layer, which EnsureLayer makes
 * once and sets as the main texture of the object's own material. GetPaintedTexture returns a
 * copy, so a reader cannot alter the layer through it.
 */
#include "terrain/PaintCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

// Closest point of triangle abc to p as barycentric weights, by testing the Voronoi regions of
// the corners and edges before the face.
Vector3 ClosestBarycentric(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // The dot products place p along the two edges from a; the same pair is taken from b and c
    // below. The returned weights add up to 1 and belong to a, b and c in that order.
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return {1, 0, 0};
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return {0, 1, 0};
    // vc, vb and va are the unnormalised weights of c, b and a. One that is zero or negative puts
    // p on or outside the edge opposite that corner, where the nearest point may lie on that edge.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const float v = d1 / (d1 - d3);
        return {1 - v, v, 0};
    }
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return {0, 0, 1};
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const float w = d2 / (d2 - d6);
        return {1 - w, 0, w};
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return {0, 1 - w, w};
    }
    // Here p projects inside the face, so the three weights are scaled to add up to 1.
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom, w = vc * denom;
    return {1 - v - w, v, w};
}

}  // namespace

void PaintCanvas::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("baseTexture", baseTexture);
    v("textureWidth", textureWidth);
    v("textureHeight", textureHeight);
    v("clearColor", clearColor);
    v("brushPixels", brushPixels);
}

void PaintCanvas::Awake() { EnsureLayer(); }

void PaintCanvas::EnsureLayer() {
    // Returning early keeps earlier paint when PaintAt calls this again.
    if (layer_) return;
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    std::shared_ptr<Material> material =
        renderer && !renderer->materials.empty() && renderer->materials[0] ? renderer->materials[0].shared() : nullptr;
    // baseTexture comes before the material's texture; if the chosen one is a render texture or
    // empty, a plain layer in clearColor is made instead.
    const Texture* start = baseTexture ? baseTexture.Get() : material ? material->mainTexture() : nullptr;
    if (start && !start->isRenderTexture() && !start->image().empty()) {
        layer_ = Texture::Create(start->image());
    } else {
        layer_ = Texture::Create(Texture2D(std::max(textureWidth, 1), std::max(textureHeight, 1), Color32(clearColor)));
    }
    if (!renderer) {
        Log::Warn("PaintCanvas '{}': no MeshRenderer; the paint is kept but not drawn", gameObject()->name());
        return;
    }
    // The object's own copy of its material, so other objects with the same look stay unpainted.
    std::shared_ptr<Material> own = material ? material->Clone() : Material::Create();
    own->SetMainTexture(layer_);
    renderer->SetSharedMaterial(own);
}

std::optional<Vector2> PaintCanvas::SurfaceUV(const Vector3& worldPosition) const {
    const MeshRenderer* renderer = GetComponent<MeshRenderer>();
    const Mesh* mesh = renderer ? renderer->mesh() : nullptr;
    if (!mesh || mesh->uv().size() != mesh->vertices().size()) return std::nullopt;
    // The search runs in the mesh's own space, so the vertices need no transforming.
    const Vector3 p = transform()->InverseTransformPoint(worldPosition);
    const auto& vertices = mesh->vertices();
    const auto& uv = mesh->uv();
    const auto& triangles = mesh->triangles();
    float best = std::numeric_limits<float>::infinity();
    std::optional<Vector2> result;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
        const Vector3 w = ClosestBarycentric(p, vertices[i0], vertices[i1], vertices[i2]);
        const Vector3 q = vertices[i0] * w.x + vertices[i1] * w.y + vertices[i2] * w.z;
        const float distance = (q - p).SqrMagnitude();
        // On a tie the earlier triangle wins, as at an edge shared by two triangles.
        if (distance < best) {
            best = distance;
            result = uv[i0] * w.x + uv[i1] * w.y + uv[i2] * w.z;
        }
    }
    return result;
}

void PaintCanvas::Paint(const PaintBrush& brush, const Vector3& worldPosition) {
    if (const auto uv = SurfaceUV(worldPosition))
        PaintAt(brush, *uv);
    else
        Log::Warn("PaintCanvas '{}': no mesh with texture coordinates to paint on", gameObject()->name());
}

void PaintCanvas::PaintAt(const PaintBrush& brush, const Vector2& uv) {
    EnsureLayer();
    Texture2D& image = layer_->EditImage();
    const int w = image.width(), h = image.height();
    // brushPixels is a diameter: 16 at scale 1 gives a radius of 8.
    const float radius = 0.5f * brushPixels * brush.scale;
    if (radius <= 0 || w == 0 || h == 0) return;
    // Picture rows run from the top; texture coordinates from the bottom.
    const float cx = uv.x * float(w), cy = (1.0f - uv.y) * float(h);
    const Texture* stamp = brush.texture ? brush.texture.Get() : nullptr;
    const bool useStamp = stamp && !stamp->image().empty();
    const float angle = brush.rotateAngle * Mathf::Deg2Rad;
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    // A square stamp turned by 45 degrees reaches about 1.41 radii from its centre, so the box
    // extends 1.5 radii to each side. With cx 100 and radius 8, x runs from 88 to 112, cut to the
    // picture.
    const int x0 = std::max(0, int(std::floor(cx - radius * 1.5f))),
              x1 = std::min(w - 1, int(std::ceil(cx + radius * 1.5f)));
    const int y0 = std::max(0, int(std::floor(cy - radius * 1.5f))),
              y1 = std::min(h - 1, int(std::ceil(cy + radius * 1.5f)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Offset of the pixel centre in brush space (-1..1), turned back by the brush's angle.
            const float dx = (float(x) + 0.5f - cx) / radius, dy = (float(y) + 0.5f - cy) / radius;
            const float bx = cosA * dx + sinA * dy, by = -sinA * dx + cosA * dy;
            float coverage;
            if (useStamp) {
                if (bx < -1 || bx >= 1 || by < -1 || by >= 1) continue;
                const int sx =
                    std::clamp(int((bx + 1) * 0.5f * float(stamp->image().width())), 0, stamp->image().width() - 1);
                const int sy =
                    std::clamp(int((by + 1) * 0.5f * float(stamp->image().height())), 0, stamp->image().height() - 1);
                // Only the stamp's alpha counts; the colour comes from the brush.
                coverage = stamp->image().GetPixel(sx, sy).ToColor().a;
            } else {
                // Turning a disc changes nothing, so the unrotated offset is enough.
                if (dx * dx + dy * dy > 1.0f) continue;
                coverage = 1.0f;
            }
            coverage *= brush.color.a;
            if (coverage <= 0) continue;
            const Color under = image.GetPixel(x, y).ToColor();
            Color painted = Color::Lerp(under, brush.color, coverage);
            // Alpha does not drop below what was there, so a faint brush does not make painted
            // ground more transparent.
            painted.a = std::max(under.a, coverage);
            image.SetPixel(x, y, Color32(painted));
        }
    }
    // Once for the whole brush mark, after its pixels are set.
    layer_->Apply();
}

std::shared_ptr<Texture> PaintCanvas::GetPaintedTexture() const {
    // With no layer yet, the caller still gets a picture, blank in clearColor.
    if (!layer_)
        return Texture::Create(Texture2D(std::max(textureWidth, 1), std::max(textureHeight, 1), Color32(clearColor)));
    Texture2D copy = layer_->image();
    copy.name = "PaintedTexture";
    return Texture::Create(std::move(copy));
}
