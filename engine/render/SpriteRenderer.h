#pragma once
// A textured, tinted quad in the world (markings on the ground, signs). The quad lies in
// the object's XY plane, `size` metres across, visible from both sides, alpha blended.

#include "engine/core/Component.h"
#include "engine/core/Resources.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/render/Texture.h"

namespace engine {

class SpriteRenderer final : public Component {
    TESSVALE_COMPONENT(SpriteRenderer)

public:
    AssetRef<Texture> sprite;  // none: a plain rectangle
    Color color = Color::White();
    Vector2 size{1.0f, 1.0f};
    int sortingOrder = 0;  // higher draws later among sprites at the same distance

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~SpriteRenderer() override;
};

}  // namespace engine
