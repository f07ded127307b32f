#pragma once
// A mesh that dents where Deformer objects come near. Each vertex is pushed along its
// normal (or a dynamic direction) by (1 - alpha) × `_deformMagnifier`, where alpha is the
// vertex colour's alpha: it falls while a deformer is closer than `viewDistance` (after
// dividing by `_effectRange`) and, with `_restore`, rises again when it is farther.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "terrain/Deformer.h"

class Deformable final : public engine::Behaviour {
    TESSVALE_COMPONENT(Deformable)

public:
    std::vector<engine::Ref<Deformer>> _deformers;
    bool _restore = true;
    bool _updateCollider = true;
    bool _useDynamicNormal = false;
    engine::Vector3 _dynamicNormal;
    float _fixedNormalDir = -1.0f;
    float _deformMagnifier = 1.0f;
    float _effectRange = 1.0f;
    float _deformerMinDistance = 4.0f;
    float fadeSpeed = 2.0f;
    float viewDistance = 1.0f;
    engine::Ref<engine::MeshFilter> _meshFilter;
    engine::Ref<engine::MeshCollider> _meshCollider;
    std::shared_ptr<engine::Mesh> _mesh0;
    std::vector<engine::Vector3> _bVertices;
    std::vector<engine::Vector3> _bNormals;
    std::vector<engine::Vector2> _bUVs;
    std::vector<engine::Color> _bColors;
    std::vector<uint32_t> _bTriangles;
    // Scratch values of one pass.
    bool modified = false;
    float orient = -1.0f;
    float minDist = 0.0f, vtxDist = 0.0f, remapDist = 0.0f;
    int i = 0, j = 0;
    int closestDeformer = -1;
    std::vector<engine::Vector3> _localDeformerPosition;
    engine::Vector3 dynNormal;

    static float Remap(float val, float inLowerEnd, float inUpperEnd, float outLowerEnd, float outUpperEnd);

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    // One pass over the vertices; true when some vertex was within reach of a deformer.
    bool Pass(std::vector<engine::Vector3>& vertices, std::vector<engine::Color>& colors, bool dynamic);
    void GiveColliderMesh(const std::vector<engine::Vector3>& vertices);
    std::vector<int> colliderIndices_;
};
