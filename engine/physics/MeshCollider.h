#pragma once
// A collider made of triangles given in code: a static triangle mesh, or (with `convex`)
// the convex hull of the vertices, which is what moving bodies need.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
    TESSVALE_COMPONENT(MeshCollider)

public:
    MeshCollider();
    ~MeshCollider() override;

    bool convex() const { return convex_; }
    void SetConvex(bool value);
    // Vertices in the object's local space; three indices per triangle.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

    void Reflect(FieldVisitor& visitor) override;
    bool HasShape() const override { return !vertices_.empty(); }
    btCollisionShape* CreateShape(const Vector3& scale) const override;
    float Volume(const Vector3& scale) const override;

private:
    struct TriangleData;
    bool convex_ = false;
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
    // The triangle arrays the static mesh shape points into (shared by rebuilt shapes).
    mutable std::shared_ptr<TriangleData> triangles_;
};

}  // namespace engine
