/*
 * Turns the blade's overlap with heightmap terrain into craters. OnTriggerStay filters what it
 * touches, takes the strength of the push from the scene's PlowCollider, and hands the dig to the
 * terrain's TerrainDeformer. Awake looks for that PlowCollider first, and the trigger looks again
 * while there is none.
 */
#include "terrain/Plow.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "terrain/TerrainDeformer.h"

using namespace engine;

void Plow::Reflect(FieldVisitor& v) {
    v("digAmount", digAmount);
    v("width", width);
    v("forceRequired", forceRequired);
    v("digPoint", digPoint);
}

void Plow::Awake() { plowCollider = GameObject::FindObjectOfType<PlowCollider>(); }

void Plow::OnTriggerStay(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Terrain")) return;
    // Voxel terrain is tagged "Terrain" too; only heightmap terrains take craters.
    auto* deformer = other->GetComponent<TerrainDeformer>();
    if (!deformer) return;
    // The blade may arrive before the level that holds the PlowCollider: look again.
    if (!plowCollider) plowCollider = GameObject::FindObjectOfType<PlowCollider>();
    if (!plowCollider) {
        if (!warnedNoCollider_)
            Log::Warn("Plow on '{}': no PlowCollider in the scene to tell how hard the blade pushes; no digging",
                      gameObject()->name());
        warnedNoCollider_ = true;
        return;
    }
    // The bound is strict: at the default 500, an impulse of exactly 500 digs nothing.
    if (plowCollider->currentImpulse <= forceRequired) return;
    Log::Debug("Dig");
    const Vector3 from = digPoint ? digPoint->position() : transform()->position();
    deformer->DestroyTerrain(other->ClosestPointOnBounds(from), width, digAmount, 1.0f);
}
