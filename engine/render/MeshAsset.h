#pragma once
// A mesh kept as a file under the assets' Resources folder (".mesh.json"), written by the
// generators in tools/. A MeshFilter names it by resource path where it would name a
// built-in primitive ("mesh": "Dozer/Meshes/Hull").
//
// The file is one JSON object:
//   "version": 1
//   "positions": [x, y, z, ...]              engine space, front faces wound clockwise
//   "normals":   [x, y, z, ...]              optional; one per position (else smoothed)
//   "uv":        [u, v, ...]                 optional; one per position
//   "colors":    [r, g, b, a, ...]           optional; one per position, 0..1
//   "submeshes": [[i0, i1, i2, ...], ...]    triangles per material slot
// Anything else (wrong counts, an index past the positions, a number that is not finite,
// more than the limits below) refuses the file with a reason.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Resources.h"
#include "engine/render/Mesh.h"

namespace engine {

inline constexpr size_t kMaxMeshFileVertices = 65536;
inline constexpr size_t kMaxMeshFileIndices = 3 * 131072;
inline constexpr size_t kMaxMeshFileSubMeshes = 16;

// The mesh described by `text`, or null with `error` saying what is wrong (never quoting it).
std::shared_ptr<Mesh> ParseMeshFile(std::string_view text, std::string& error);

class MeshAsset final : public Asset {
public:
    static constexpr const char* kExtension = ".mesh.json";
    static std::shared_ptr<MeshAsset> Decode(std::string bytes, const std::string& file, std::string& error);

    std::shared_ptr<Mesh> mesh;
};

}  // namespace engine
