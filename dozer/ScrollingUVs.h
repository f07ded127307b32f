#pragma once
// Scrolls a texture of the object's renderer (a track's tread) at a rate per second.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

namespace engine {
class Material;
}

class ScrollingUVs final : public engine::Behaviour {
    TESSVALE_COMPONENT(ScrollingUVs)

public:
    int materialIndex = 0;
    engine::Vector2 uvAnimationRate{1.0f, 0.0f};  // offset change per second; the drive sets y
    std::string textureName = "_MainTex";
    engine::Vector2 uvOffset{0.0f, 0.0f};

    void Reflect(engine::FieldVisitor& v) override;
    void LateUpdate() override;

private:
    // This renderer's own copy of the scrolled material (two treads share one asset but
    // scroll apart), made on first use. Null when there is nothing to scroll.
    engine::Material* ScrolledMaterial();

    bool reported_ = false;
    bool ownCopy_ = false;
};
