/*
 * Dents a mesh by moving its vertices away from a stored rest shape, with the depth of each dent
 * kept in the vertex colour's alpha. Start readies a mesh that may be altered and stores its rest
 * shape; each Update copies vertices and colours out, lets Pass change them, and hands the result
 * to the collider and the mesh. Alpha carries over from frame to frame, so Start has to set it to
 * 1 before the first pass.
 */
#include "terrain/Deformable.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace engine;

// Linear, without clamping: from the range 0..10 to 0..1, 5 gives 0.5 and 15 gives 1.5. The input
// range must not be empty, as its length is the divisor.
float Deformable::Remap(float val, float inLowerEnd, float inUpperEnd, float outLowerEnd, float outUpperEnd) {
    return (val - inLowerEnd) * (outUpperEnd - outLowerEnd) / (inUpperEnd - inLowerEnd) + outLowerEnd;
}

void Deformable::Reflect(FieldVisitor& v) {
    v("_deformers", _deformers);
    v("_restore", _restore);
    v("_updateCollider", _updateCollider);
    v("_useDynamicNormal", _useDynamicNormal);
    v("_dynamicNormal", _dynamicNormal);
    v("_fixedNormalDir", _fixedNormalDir);
    v("_deformMagnifier", _deformMagnifier);
    v("_effectRange", _effectRange);
    v("_deformerMinDistance", _deformerMinDistance);
    v("fadeSpeed", fadeSpeed);
    v("viewDistance", viewDistance);
}

void Deformable::Start() {
    _meshFilter = GetComponent<MeshFilter>();
    _meshCollider = GetComponent<MeshCollider>();
    std::shared_ptr<Mesh> mesh = _meshFilter ? _meshFilter->mesh() : nullptr;
    if (!mesh) {
        Log::Error("Deformable on '{}': no MeshFilter with a mesh on the object; nothing to deform",
                   gameObject()->name());
        return;
    }
    const size_t count = mesh->vertices().size();
    const bool hasNormals = mesh->normals().size() == count;
    // A built-in primitive is shared by every filter that names it: never dent it in place.
    const bool shared = Mesh::GetPrimitive(mesh->name) == mesh;
    // Alpha 1 means no dent, since the push in Pass is scaled by 1 - alpha.
    const std::vector<Color> black(count, Color(0, 0, 0, 1));
    if (mesh->colors().size() == count && !shared) {
        mesh->SetColors(black);
    } else {
        Log::Warn("Missing vertex colors, original mesh will be duplicated and reassigned to the mesh filter.");
        auto copy = std::make_shared<Mesh>(mesh->name);
        copy->SetVertices(mesh->vertices());
        if (hasNormals) copy->SetNormals(mesh->normals());
        if (mesh->uv().size() == count) copy->SetUVs(mesh->uv());
        // Each submesh keeps its own index list, so the copy has the same split as the source.
        copy->SetSubMeshes([&] {
            std::vector<std::vector<uint32_t>> lists;
            for (int s = 0; s < mesh->subMeshCount(); ++s) {
                const Mesh::SubMesh& sub = mesh->GetSubMesh(s);
                lists.emplace_back(mesh->triangles().begin() + sub.indexStart,
                                   mesh->triangles().begin() + sub.indexStart + sub.indexCount);
            }
            return lists;
        }());
        copy->SetColors(black);
        _meshFilter->SetMesh(copy);
        mesh = copy;
    }
    // Pass offsets these rest positions rather than the current ones, so dents do not add up over
    // frames. Left empty by the early return above, they also tell Update to do nothing.
    _bVertices = mesh->vertices();
    _bNormals = hasNormals ? mesh->normals() : std::vector<Vector3>{};
    _bUVs = mesh->uv();
    _bColors = mesh->colors();
    _bTriangles = mesh->triangles();
    colliderIndices_.assign(_bTriangles.begin(), _bTriangles.end());
    if (!hasNormals) {
        _useDynamicNormal = true;
        Log::Warn(
            "Missing vertex normals, dynamic normal will be used. Either assign a value to the dynamic normal or "
            "runtime normals will apply.");
    }
    if (_updateCollider && _meshCollider) GiveColliderMesh(_bVertices);
}

void Deformable::Update() {
    if (!_meshFilter || _bVertices.empty()) return;
    _mesh0 = _meshFilter->mesh();
    // The mesh must still be the one taken at start (same vertex count) to be deformed safely.
    if (!_mesh0 || _mesh0->vertices().size() != _bVertices.size()) return;
    std::vector<Vector3> vertices = _mesh0->vertices();
    std::vector<Color> colors = _mesh0->colors();
    if (colors.size() != vertices.size()) colors.assign(vertices.size(), Color(0, 0, 0, 1));
    // Falls back to the dynamic direction when the normals do not pair up with the vertices, as
    // Pass would index _bNormals out of range.
    const bool dynamic = _useDynamicNormal || _bNormals.size() != _bVertices.size();
    if (!Pass(vertices, colors, dynamic)) return;
    // The collider reads the list here, before it is moved into the mesh.
    if (_updateCollider && _meshCollider) GiveColliderMesh(vertices);
    _mesh0->SetVertices(std::move(vertices));
    _mesh0->SetColors(std::move(colors));
}

bool Deformable::Pass(std::vector<Vector3>& vertices, std::vector<Color>& colors, bool dynamic) {
    modified = false;
    orient = std::clamp(_fixedNormalDir, -1.0f, 1.0f);
    const Transform* self = transform();
    if (dynamic) dynNormal = self->InverseTransformDirection(_dynamicNormal);
    if (_localDeformerPosition.size() != _deformers.size()) _localDeformerPosition.resize(_deformers.size());
    for (size_t k = 0; k < _deformers.size(); ++k)
        if (const Deformer* d = _deformers[k].Get())
            _localDeformerPosition[k] = self->InverseTransformPoint(d->transform()->position());

    const float dt = Time::deltaTime();
    // A zero _dynamicNormal asks for a direction per vertex, from its closest deformer towards the
    // vertex's rest position.
    const bool dynamicFromDeformer = _dynamicNormal == Vector3::Zero();
    for (size_t v = 0; v < vertices.size(); ++v) {
        minDist = std::numeric_limits<float>::max();
        closestDeformer = -1;
        for (size_t k = 0; k < _deformers.size(); ++k) {
            const Deformer* d = _deformers[k].Get();
            if (!d || !d->Transformed() || !d->IsActiveAndEnabled()) continue;
            vtxDist = Vector3::Distance(vertices[v], _localDeformerPosition[k]) - d->Spacing();
            if (vtxDist <= _deformerMinDistance && vtxDist < minDist) {
                minDist = vtxDist;
                closestDeformer = int(k);
            }
        }
        // Out of reach of the deformers, a vertex keeps its alpha and position, so it does not
        // restore either.
        if (closestDeformer < 0) continue;
        modified = true;
        if (dynamic && dynamicFromDeformer)
            dynNormal = (_bVertices[v] - _localDeformerPosition[size_t(closestDeformer)]).Normalized();
        remapDist = minDist / _effectRange;
        const float a = colors[v].a;
        // With the default settings and dt 0.02, a vertex at distance 0.5 gets a step of (1 - 0.5)
        // × 0.02 × 2 = 0.02, so alpha 1 falls to 0.98 and the push is 0.02. At distance 3 the step
        // is -0.08 and alpha rises.
        const float step = (viewDistance - remapDist) * dt * fadeSpeed;
        const float next = std::clamp(a - step, 0.0f, 1.0f);
        // Without _restore alpha can only fall, which makes dents permanent.
        colors[v].a = _restore ? next : std::min(a, next);
        const Vector3 n = dynamic ? dynNormal : _bNormals[v] * orient;
        vertices[v] = _bVertices[v] + n * ((1.0f - colors[v].a) * _deformMagnifier);
    }
    return modified;
}

void Deformable::GiveColliderMesh(const std::vector<Vector3>& vertices) {
    if (MeshCollider* collider = _meshCollider.Get()) collider->SetMesh(vertices, colliderIndices_);
}
