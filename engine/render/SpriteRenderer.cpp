/*
 * Lists a sprite with the render registry while it is enabled, and takes it off when disabled or
 * destroyed, so no pointer to it stays behind.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Reflect.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void SpriteRenderer::Reflect(FieldVisitor& v) {
    v("sprite", sprite);
    v("color", color);
    v("size", size);
    v("sortingOrder", sortingOrder);
}

void SpriteRenderer::OnEnable() { RenderRegistry::Get().sprites.Add(this); }
void SpriteRenderer::OnDisable() { RenderRegistry::Get().sprites.Remove(this); }
SpriteRenderer::~SpriteRenderer() { RenderRegistry::Get().sprites.Remove(this); }

}  // namespace engine
