#pragma once
// Triangle mesh data in engine space (left-handed, Y up; front faces wind clockwise seen
// from outside). Made in code or taken from the built-in primitives; the backend uploads
// it and re-uploads after MarkChanged() (SetX calls mark it themselves).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Bounds.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/GpuResource.h"

namespace engine {

// How a mesh's vertex colours vary, so that a renderer interpolates only the channels that do.
enum class MeshColors : uint8_t {
    None,  // no colours, or only opaque white
    Grey,  // opaque greys (r = g = b): one channel
    Rgb,   // opaque colours
    Rgba,  // some not opaque
};

class Mesh : public GpuResource {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name(std::move(name)) {}

    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    // All triangles, submesh after submesh.
    const std::vector<uint32_t>& triangles() const { return triangles_; }

    void SetVertices(std::vector<Vector3> v) {
        vertices_ = std::move(v);
        RecalculateBounds();
        MarkChanged();
    }
    void SetNormals(std::vector<Vector3> n) {
        normals_ = std::move(n);
        MarkChanged();
    }
    void SetUVs(std::vector<Vector2> uv) {
        uv_ = std::move(uv);
        MarkChanged();
    }
    void SetColors(std::vector<Color> c) {
        colors_ = std::move(c);
        MarkChanged();
    }
    // One submesh holding every triangle.
    void SetTriangles(std::vector<uint32_t> indices);

    // Submeshes: ranges of `triangles()` drawn with their own material.
    struct SubMesh {
        uint32_t indexStart = 0;
        uint32_t indexCount = 0;
    };
    int subMeshCount() const { return int(subMeshes_.size()); }
    const SubMesh& GetSubMesh(int index) const { return subMeshes_[size_t(index)]; }
    // Replaces the triangles with one list per submesh.
    void SetSubMeshes(const std::vector<std::vector<uint32_t>>& lists);

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area-weighted).
    void RecalculateNormals();
    void Clear();

    // Indices that point past the vertices, or a count not a multiple of 3.
    bool IsValid() const;
    // True when each triangle's three normals are the same (hard-edged meshes: boxes, voxel
    // chunks), so its lighting from a distant light is one per face. Worked out once a version.
    bool HasFlatFaces() const;
    // How the vertex colours vary (vertices past the colours count as white). Worked out once a version.
    MeshColors colorKind() const;

    // Shared built-in primitives: "Cube", "Cylinder", "Sphere", "Capsule", "Plane", "Quad"
    // (any case). Null for an unknown name. Unit sized like their usual conventions: the cube
    // is 1 m on a side, the plane 10 × 10 m facing up, the quad 1 × 1 m facing -Z.
    static std::shared_ptr<Mesh> GetPrimitive(std::string_view name);

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<uint32_t> triangles_;
    std::vector<SubMesh> subMeshes_;
    Bounds bounds_;
    mutable uint64_t flatFacesVersion_ = ~uint64_t{0};
    mutable bool flatFaces_ = false;
    mutable uint64_t colorKindVersion_ = ~uint64_t{0};
    mutable MeshColors colorKind_ = MeshColors::None;
};

// Builders for the primitives (fresh meshes, for code that wants to edit one).
std::shared_ptr<Mesh> MakeCubeMesh();
std::shared_ptr<Mesh> MakePlaneMesh(int subdivisions = 10);
std::shared_ptr<Mesh> MakeQuadMesh();
std::shared_ptr<Mesh> MakeSphereMesh(int segments = 24, int rings = 16);
std::shared_ptr<Mesh> MakeCylinderMesh(int segments = 24);
std::shared_ptr<Mesh> MakeCapsuleMesh(int segments = 24, int rings = 8);

}  // namespace engine
