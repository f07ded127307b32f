/*
 * Fills the Deformable's list once, at Start, with the Deformers then in the scene; one that
 * arrives later is not added.
 */
#include "terrain/SceneDeformers.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "terrain/Deformable.h"
#include "terrain/Deformer.h"

using namespace engine;

void SceneDeformers::Start() {
    Deformable* mesh = GetComponent<Deformable>();
    if (!mesh) {
        Log::Error("SceneDeformers on '{}': no Deformable on the object; nothing to hand deformers to",
                   gameObject()->name());
        return;
    }
    for (Deformer* deformer : GameObject::FindObjectsOfType<Deformer>()) {
        // The list may already hold some of them, and a second entry would list the same Deformer
        // twice.
        const bool known = std::any_of(mesh->_deformers.begin(), mesh->_deformers.end(),
                                       [&](const Ref<Deformer>& d) { return d.Get() == deformer; });
        if (!known) mesh->_deformers.emplace_back(deformer);
    }
}
