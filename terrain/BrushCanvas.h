#pragma once
// A surface the painting blade paints into: the paint canvas on a painted terrain implements
// this next to its component base, so the blade finds it with the component look-up.

#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Texture.h"

struct PaintBrush {
    engine::AssetRef<engine::Texture> texture;
    engine::Color color = engine::Color(1, 1, 1, 1);
    float scale = 1.0f;
    float rotateAngle = 0.0f;  // degrees about the surface normal

    void Reflect(engine::FieldVisitor& v) {
        v("texture", texture);
        v("color", color);
        v("scale", scale);
        v("rotateAngle", rotateAngle);
    }
};

class BrushCanvas {
public:
    virtual ~BrushCanvas() = default;
    // Paints `brush` into the surface's texture at the world position.
    virtual void Paint(const PaintBrush& brush, const engine::Vector3& worldPosition) = 0;
};
