#pragma once
// The paint canvas of a painted terrain: a picture laid on the object's mesh as its main
// texture, into which brushes are painted at world positions (the painting blade's cuts), and
// which the painted-terrain task reads back. The picture is painted on the CPU and uploaded
// when it changes, so painting and read-back work the same with and without a GPU.

#include <memory>
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/math/Vector2.h"
#include "engine/render/Texture.h"
#include "terrain/BrushCanvas.h"

class PaintCanvas final : public engine::Behaviour, public BrushCanvas {
    TESSVALE_COMPONENT(PaintCanvas)

public:
    engine::AssetRef<engine::Texture> baseTexture;  // starting picture; none = the mesh material's texture
    int textureWidth = 256;                         // size of the layer when there is no starting picture
    int textureHeight = 256;
    engine::Color clearColor = engine::Color(1, 1, 1, 1);
    float brushPixels = 16.0f;  // brush diameter in layer pixels at brush scale 1

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;

    void Paint(const PaintBrush& brush, const engine::Vector3& worldPosition) override;
    // Paints at a texture coordinate (0..1, v up).
    void PaintAt(const PaintBrush& brush, const engine::Vector2& uv);
    // A new readable texture holding a copy of the first paint layer.
    std::shared_ptr<engine::Texture> GetPaintedTexture() const;
    // The texture coordinate of the mesh surface point nearest `worldPosition`.
    std::optional<engine::Vector2> SurfaceUV(const engine::Vector3& worldPosition) const;
    // The first paint layer (the picture drawn on the mesh).
    const std::shared_ptr<engine::Texture>& layer() const { return layer_; }

private:
    void EnsureLayer();
    std::shared_ptr<engine::Texture> layer_;
};
