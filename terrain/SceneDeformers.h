#pragma once
// On an object with a Deformable: when the level starts, adds every Deformer of the scene to
// its list, so a level's soft obstacles dent wherever the dozer's blade (which carries the
// deformers) comes near, though the dozer is no part of the level's template.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class SceneDeformers final : public engine::Behaviour {
    TESSVALE_COMPONENT(SceneDeformers)

public:
    void Start() override;
};
