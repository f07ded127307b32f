/*
 * Turns vertices and indices given in code into a Bullet shape, either a convex hull or a triangle
 * mesh. SetMesh checks and stores the data, then joins the world or rebuilds; CreateShape later
 * scales the stored vertices and picks the shape kind. The hull copies its points, while the
 * triangle mesh reads arrays that this component has to keep alive.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Scaled vertices and indices that a triangle mesh shape reads in place.
struct MeshCollider::TriangleData {
    std::vector<float> vertices;
    std::vector<int> indices;
    // Points into the two vectors above, so they must not be resized once a mesh has been added to
    // it.
    btTriangleIndexVertexArray array;
};

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetConvex(bool value) {
    convex_ = value;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
    // With four vertices, six indices from 0 to 3 pass, while an index of 4 or a count of five
    // fails. An empty list passes and leaves a mesh that can only become a hull.
    const bool triangles = indices.size() % 3 == 0 && std::all_of(indices.begin(), indices.end(), [&](int i) {
                               return i >= 0 && size_t(i) < vertices.size();
                           });
    if (!triangles) {
        Log::Error("MeshCollider on '{}': indices must come in threes and name existing vertices; mesh ignored",
                   name());
        return;
    }
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    if (!node_ && IsActiveAndEnabled()) OnEnable();  // a mesh arriving late joins now
    ShapeChanged();
}

btCollisionShape* MeshCollider::CreateShape(const Vector3& scale) const {
    if (vertices_.empty()) return nullptr;
    // Moving bodies cannot carry concave triangles: they collide with the hull.
    const Rigidbody* body = attachedRigidbody();
    // A kinematic body keeps its triangles; only a body moved by the simulation is forced to the
    // hull.
    if (convex_ || (body && !body->isKinematic()) || indices_.size() < 3) {
        auto* hull = new btConvexHullShape();
        for (const Vector3& v : vertices_)
            hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
        // Adding each point with `false` skips the bounds update, so it must be done once here.
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
    }
    auto data = std::make_shared<TriangleData>();
    data->vertices.reserve(vertices_.size() * 3);
    for (const Vector3& v : vertices_) {
        data->vertices.push_back(v.x * scale.x);
        data->vertices.push_back(v.y * scale.y);
        data->vertices.push_back(v.z * scale.z);
    }
    data->indices = indices_;
    btIndexedMesh mesh;
    mesh.m_numTriangles = int(data->indices.size() / 3);
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
    mesh.m_triangleIndexStride = 3 * sizeof(int);
    mesh.m_numVertices = int(vertices_.size());
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(data->vertices.data());
    mesh.m_vertexStride = 3 * sizeof(float);
    data->array.addIndexedMesh(mesh, PHY_INTEGER);
    triangles_ = data;  // the previous shape is gone by the time a new one is made
    // Bullet keeps only the pointer to the array, which is why `triangles_` holds the data beyond
    // this call.
    return new btBvhTriangleMeshShape(&data->array, true);
}

// Uses the box around the vertices, not the enclosed volume: extents (2, 1, 3) at scale (1, 2, 1)
// give 12. The absolute value keeps mirrored scales positive.
float MeshCollider::Volume(const Vector3& scale) const {
    if (vertices_.empty()) return 0.0f;
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    const Vector3 s = (mx - mn) * scale;
    return std::abs(s.x * s.y * s.z);
}

void MeshCollider::Reflect(FieldVisitor& visitor) {
    Collider::Reflect(visitor);
    visitor("convex", convex_);
    if (visitor.IsLoading()) ShapeChanged();
}

}  // namespace engine
