/*
 * Stores triangle meshes, derives bounds, normals and drawing hints from them, and builds the six
 * primitive shapes. Setters replace whole arrays and call MarkChanged(); HasFlatFaces() and
 * colorKind() keep their answer together with the version() it was worked out for, and scan again
 * once that differs. The shape makers collect vertices and triangles in a Builder, which settles
 * the winding of each triangle and hands its arrays to a new Mesh. Round shapes describe a profile
 * that Revolve() turns around Y. GetPrimitive() shares one instance of each shape, while the Make
 * functions return a fresh mesh per call.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

// Leaves exactly one submesh even for an empty list, where it covers 0 indices. Indices are stored
// unchecked; IsValid() is the test for them.
void Mesh::SetTriangles(std::vector<uint32_t> indices) {
    triangles_ = std::move(indices);
    subMeshes_ = {SubMesh{0, uint32_t(triangles_.size())}};
    MarkChanged();
}

// Each range is recorded before its list is appended, so indexStart is the number of indices
// already stored: lists of 6 and 3 indices give {0, 6} and {6, 3}. An empty list still gets a
// range, which keeps later submeshes at their own index.
void Mesh::SetSubMeshes(const std::vector<std::vector<uint32_t>>& lists) {
    triangles_.clear();
    subMeshes_.clear();
    for (const auto& list : lists) {
        subMeshes_.push_back({uint32_t(triangles_.size()), uint32_t(list.size())});
        triangles_.insert(triangles_.end(), list.begin(), list.end());
    }
    MarkChanged();
}

// Does not call MarkChanged() itself; SetVertices() does so after calling this.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
}

// The cross product's length is twice the triangle's area, so summing it unnormalised lets large
// faces weigh more. Smoothing follows shared indices: corners at the same position but with
// separate vertices keep separate normals, and so a hard edge.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3::Zero());
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // Triangles naming a missing vertex are passed over, since the indices may not have been
        // validated.
        if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
        // Clockwise seen from the front: Cross(b - a, c - a) points outwards.
        const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (Vector3& v : n) v = v.Normalized();
    normals_ = std::move(n);
    MarkChanged();
}

// Leaves no submesh at all, unlike SetTriangles() with an empty list. The name is kept.
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    subMeshes_.clear();
    bounds_ = Bounds();
    MarkChanged();
}

// True when the indices form whole triangles and each one names an existing vertex; a mesh without
// triangles passes.
bool Mesh::IsValid() const {
    if (triangles_.size() % 3 != 0) return false;
    return std::all_of(triangles_.begin(), triangles_.end(), [&](uint32_t i) { return i < vertices_.size(); });
}

bool Mesh::HasFlatFaces() const {
    if (flatFacesVersion_ == version()) return flatFaces_;
    // The version and a false answer are stored first, so the early returns below are remembered
    // as well.
    flatFacesVersion_ = version();
    flatFaces_ = false;
    // With as many normals as vertices, indices that pass IsValid() are also in range for
    // normals_.
    if (normals_.size() != vertices_.size() || triangles_.empty() || !IsValid()) return false;
    auto same = [](const Vector3& a, const Vector3& b) {
        return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
    };
    for (size_t i = 0; i < triangles_.size(); i += 3) {
        const Vector3& a = normals_[triangles_[i]];
        if (!same(a, normals_[triangles_[i + 1]]) || !same(a, normals_[triangles_[i + 2]])) return false;
    }
    flatFaces_ = true;
    return true;
}

MeshColors Mesh::colorKind() const {
    if (colorKindVersion_ == version()) return colorKind_;
    colorKindVersion_ = version();
    bool grey = true, white = true;
    // Colours beyond the last vertex are ignored. Vertices beyond the last colour count as white,
    // which rules out neither None nor Grey, so they need no visit.
    const size_t count = std::min(colors_.size(), vertices_.size());
    for (size_t i = 0; i < count; ++i) {
        const Color& c = colors_[i];
        if (c.a != 1.0f) return colorKind_ = MeshColors::Rgba;
        // Both flags can only fall. White (1, 1, 1) followed by (0.5, 0.5, 0.5) clears white but
        // leaves grey, giving Grey; a later (1, 0, 0) clears grey too, giving Rgb.
        grey = grey && c.r == c.g && c.g == c.b;
        white = white && grey && c.r == 1.0f;
    }
    colorKind_ = white ? MeshColors::None : grey ? MeshColors::Grey : MeshColors::Rgb;
    return colorKind_;
}

namespace {

struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;

    // Returns the new vertex's index. Indices are consecutive, which lets callers keep the first
    // one and count on from it.
    uint32_t Add(const Vector3& p, const Vector3& normal, const Vector2& texcoord) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(texcoord);
        return uint32_t(v.size() - 1);
    }
    // Adds a triangle, turned so that it winds clockwise seen from its normals' side.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        // A negative dot product means the face points away from its corners' normals, so two
        // corners trade places. Callers can therefore list corners in either direction, but the
        // normals must be right beforehand.
        if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    // Corners go around the edge, in either direction; the split runs from a to c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Moves the arrays out, so a Builder serves for one mesh.
    std::shared_ptr<Mesh> Build(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        mesh->SetVertices(std::move(v));
        mesh->SetNormals(std::move(n));
        mesh->SetUVs(std::move(uv));
        mesh->SetTriangles(std::move(t));
        return mesh;
    }
};

// A ring-by-ring surface of revolution around Y: profile points (radius, y, normal).
struct ProfilePoint {
    float radius, y;
    Vector2 normal;  // (outward radial, up)
    float v;
};

// Each ring has segments + 1 vertices: the last repeats the first one's position with u = 1
// instead of 0, so the texture does not run backwards across the seam. `segments` is a divisor and
// must be at least 1.
void Revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t base = uint32_t(b.v.size());
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= segments; ++s) {
            const float a = float(s) / float(segments) * Mathf::PI * 2.0f;
            const float cx = std::cos(a), sz = std::sin(a);
            b.Add({cx * p.radius, p.y, sz * p.radius},
                  Vector3(cx * p.normal.x, p.normal.y, sz * p.normal.x).Normalized(),
                  {float(s) / float(segments), p.v});
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (size_t r = 0; r + 1 < profile.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            // i0 lies on ring r and i1 straight across on the next ring. With 24 segments a row is
            // 25 long, so r = 1, s = 2 gives i0 = 27 and i1 = 52 (base 0), and triangles 27, 28,
            // 53 and 27, 53, 52.
            const uint32_t i0 = base + uint32_t(r) * row + uint32_t(s);
            const uint32_t i1 = i0 + row;
            // Skip the degenerate triangles at a pole.
            if (profile[r].radius > 1e-6f) b.Tri(i0, i0 + 1, i1 + 1);
            if (profile[r + 1].radius > 1e-6f) b.Tri(i0, i1 + 1, i1);
            if (profile[r].radius <= 1e-6f && profile[r + 1].radius <= 1e-6f) continue;
        }
    }
}

// Adds its own rim vertices instead of reusing the side's, because they need the cap's flat normal
// to keep the edge hard.
void Cap(Builder& b, float y, float radius, int segments, bool up) {
    const Vector3 normal = up ? Vector3::Up() : Vector3::Down();
    const uint32_t centre = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        const float a = float(s) / float(segments) * Mathf::PI * 2.0f;
        b.Add({std::cos(a) * radius, y, std::sin(a) * radius}, normal,
              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) b.Tri(centre, centre + 1 + uint32_t(s), centre + 2 + uint32_t(s));
}

}  // namespace

// Corners are not shared between faces, as each face needs its own normal: 6 faces of 4 make 24
// vertices.
std::shared_ptr<Mesh> MakeCubeMesh() {
    Builder b;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            Vector3 n, u, w;
            n[axis] = float(sign);
            u[(axis + 1) % 3] = 1.0f;
            w[(axis + 2) % 3] = 1.0f;
            const Vector3 c = n * 0.5f;
            const uint32_t i0 = b.Add(c - u * 0.5f - w * 0.5f, n, {0, 0});
            b.Add(c + u * 0.5f - w * 0.5f, n, {1, 0});
            b.Add(c + u * 0.5f + w * 0.5f, n, {1, 1});
            b.Add(c - u * 0.5f + w * 0.5f, n, {0, 1});
            b.Quad(i0, i0 + 1, i0 + 2, i0 + 3);
        }
    }
    return b.Build("Cube");
}

std::shared_ptr<Mesh> MakePlaneMesh(int subdivisions) {
    Builder b;
    const int n = std::max(1, subdivisions);
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            const float u = float(x) / float(n), v = float(z) / float(n);
            b.Add({(u - 0.5f) * 10.0f, 0.0f, (v - 0.5f) * 10.0f}, Vector3::Up(), {u, v});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Rows are n + 1 vertices long. With n = 10 the first cell uses corners 0, 1, 12 and
            // 11.
            const uint32_t i = uint32_t(z * (n + 1) + x);
            b.Quad(i, i + 1, i + uint32_t(n) + 2, i + uint32_t(n) + 1);
        }
    return b.Build("Plane");
}

std::shared_ptr<Mesh> MakeQuadMesh() {
    Builder b;
    const Vector3 n = Vector3::Back();
    // Pictures are stored top row first, so the top edge takes v = 0: a sprite stands upright.
    const uint32_t i = b.Add({-0.5f, -0.5f, 0}, n, {0, 1});
    b.Add({0.5f, -0.5f, 0}, n, {1, 1});
    b.Add({0.5f, 0.5f, 0}, n, {1, 0});
    b.Add({-0.5f, 0.5f, 0}, n, {0, 0});
    b.Quad(i, i + 1, i + 2, i + 3);
    return b.Build("Quad");
}

std::shared_ptr<Mesh> MakeSphereMesh(int segments, int rings) {
    Builder b;
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        // The point on the unit circle serves as the normal, and half of it as the position, for a
        // radius of 0.5. With 16 rings, r = 8 is the equator: y = 0, radius 0.5, v = 0.5.
        const float phi = float(r) / float(rings) * Mathf::PI;  // 0 at the bottom pole
        const float y = -std::cos(phi), radial = std::sin(phi);
        profile.push_back({radial * 0.5f, y * 0.5f, {radial, y}, float(r) / float(rings)});
    }
    Revolve(b, profile, segments);
    return b.Build("Sphere");
}

std::shared_ptr<Mesh> MakeCylinderMesh(int segments) {
    Builder b;
    Revolve(b, {{0.5f, -1.0f, {1, 0}, 0.0f}, {0.5f, 1.0f, {1, 0}, 1.0f}}, segments);
    Cap(b, 1.0f, 0.5f, segments, true);
    Cap(b, -1.0f, 0.5f, segments, false);
    return b.Build("Cylinder");
}

std::shared_ptr<Mesh> MakeCapsuleMesh(int segments, int rings) {
    Builder b;
    std::vector<ProfilePoint> profile;
    // Bottom hemisphere, then the top one: 2 m tall, 0.5 m radius.
    for (int r = 0; r <= rings; ++r) {
        const float phi = float(r) / float(rings) * Mathf::PI * 0.5f;
        const float y = -std::cos(phi), radial = std::sin(phi);
        profile.push_back({radial * 0.5f, -0.5f + y * 0.5f, {radial, y}, 0.25f * float(r) / float(rings)});
    }
    // The equator is added a second time, 1 m higher. Revolve() joins the two equal rings into the
    // straight side, which takes v from 0.25 to 0.75.
    for (int r = 0; r <= rings; ++r) {
        const float phi = Mathf::PI * 0.5f + float(r) / float(rings) * Mathf::PI * 0.5f;
        const float y = -std::cos(phi), radial = std::sin(phi);
        profile.push_back({radial * 0.5f, 0.5f + y * 0.5f, {radial, y}, 0.75f + 0.25f * float(r) / float(rings)});
    }
    Revolve(b, profile, segments);
    return b.Build("Capsule");
}

std::shared_ptr<Mesh> Mesh::GetPrimitive(std::string_view name) {
    std::string key(name);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Built once per process and kept: game code compares against them (voxel detection).
    static const std::shared_ptr<Mesh> cube = MakeCubeMesh(), plane = MakePlaneMesh(), quad = MakeQuadMesh(),
                                       sphere = MakeSphereMesh(), cylinder = MakeCylinderMesh(),
                                       capsule = MakeCapsuleMesh();
    if (key == "cube") return cube;
    if (key == "plane") return plane;
    if (key == "quad") return quad;
    if (key == "sphere") return sphere;
    if (key == "cylinder") return cylinder;
    if (key == "capsule") return capsule;
    return nullptr;
}

}  // namespace engine
