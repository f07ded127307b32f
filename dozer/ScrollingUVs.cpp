/*
 * LateUpdate advances an offset by rate and frame time, then writes it to the material that
 * ScrolledMaterial picks, so the shared asset's other users keep their own offset.
 */
#include "dozer/ScrollingUVs.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

void ScrollingUVs::Reflect(FieldVisitor& v) {
    v("materialIndex", materialIndex);
    v("uvAnimationRate", uvAnimationRate);
    v("textureName", textureName);
}

void ScrollingUVs::LateUpdate() {
    // Advanced before the renderer is checked, so the offset keeps running while the renderer is
    // disabled.
    uvOffset = uvOffset + uvAnimationRate * Time::deltaTime();
    const MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer || !renderer->enabled()) return;
    if (Material* material = ScrolledMaterial()) material->SetMainTextureOffset(uvOffset);
}

// The renderer is used here without a null check; LateUpdate has already made sure it exists.
Material* ScrollingUVs::ScrolledMaterial() {
    auto* renderer = GetComponent<MeshRenderer>();
    const bool known = textureName == "_MainTex";  // materials have one texture: the main one
    const bool inRange = materialIndex >= 0 && size_t(materialIndex) < renderer->materials.size();
    if (!known || !inRange) {
        // This runs each frame, so the flag keeps a bad setup from logging more than once.
        if (!reported_)
            Log::Error("ScrollingUVs on '{}': no texture '{}' on material {} ({} materials); nothing scrolls",
                       gameObject()->name(), textureName, materialIndex, renderer->materials.size());
        reported_ = true;
        return nullptr;
    }
    if (materialIndex == 0) return renderer->material();
    AssetRef<Material>& slot = renderer->materials[size_t(materialIndex)];
    if (!slot) return nullptr;
    // Cloned only on first use; later frames write to the same copy.
    if (!ownCopy_) {
        slot.Set(slot->Clone());
        ownCopy_ = true;
    }
    return slot.Get();
}
