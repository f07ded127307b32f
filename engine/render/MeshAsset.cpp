/*
 * Turns the text of a mesh file into a Mesh, refusing it at the first problem found.
 * ParseMeshFile() reads the number lists into flat float arrays, takes the vertex count from the
 * positions, and checks the other lists and the indices against that count. Only when all checks
 * have passed is a Mesh created and filled, so a caller gets a complete mesh or null with a
 * reason. MeshAsset::Decode() wraps the result as a loadable asset.
 */
#include "engine/render/MeshAsset.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace engine {

namespace {

// Reads `key` as a flat list of finite numbers in groups of `width`; false with `error` set
// when it is there but malformed. An absent key leaves `out` empty.
bool ReadNumbers(const nlohmann::json& doc, const char* key, size_t width, std::vector<float>& out,
                 std::string& error) {
    // A missing key is a success here; whether the list was required is for the caller to decide,
    // as ParseMeshFile() does for the positions.
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) {
        error = std::string("\"") + key + "\" is not a list of numbers";
        return false;
    }
    // The groups must come out whole, as later code divides by `width` and reads that many values
    // per vertex: 10 numbers for positions (width 3) are refused, 12 make 4 entries.
    if (it->size() % width != 0) {
        error = std::string("\"") + key + "\" holds " + std::to_string(it->size()) + " numbers, not groups of " +
                std::to_string(width);
        return false;
    }
    // The limit counts entries, not numbers, and is tested before memory is reserved for the
    // floats.
    if (it->size() / width > kMaxMeshFileVertices) {
        error = std::string("\"") + key + "\" holds more than " + std::to_string(kMaxMeshFileVertices) + " entries";
        return false;
    }
    out.reserve(it->size());
    for (const auto& value : *it) {
        if (!value.is_number()) {
            error = std::string("\"") + key + "\" holds something that is not a number";
            return false;
        }
        // A number can be valid JSON and still not fit a float, 1e300 for one, so finiteness is
        // checked after the conversion.
        const float f = value.get<float>();
        if (!std::isfinite(f)) {
            error = std::string("\"") + key + "\" holds a number out of range";
            return false;
        }
        out.push_back(f);
    }
    return true;
}

// Reads the triangle lists, one per submesh, in file order. An empty inner list is accepted, so a
// material slot may have no triangles; an empty outer list is not. On failure `lists` may hold the
// submeshes read so far, and the caller drops them.
bool ReadSubMeshes(const nlohmann::json& doc, size_t vertexCount, std::vector<std::vector<uint32_t>>& lists,
                   std::string& error) {
    const auto it = doc.find("submeshes");
    if (it == doc.end() || !it->is_array() || it->empty()) {
        error = "\"submeshes\" must be a list of triangle lists";
        return false;
    }
    if (it->size() > kMaxMeshFileSubMeshes) {
        error = "more than " + std::to_string(kMaxMeshFileSubMeshes) + " submeshes";
        return false;
    }
    size_t total = 0;
    for (size_t s = 0; s < it->size(); ++s) {
        const auto& list = (*it)[s];
        const std::string where = "submesh " + std::to_string(s);
        if (!list.is_array()) {
            error = where + " is not a list of indices";
            return false;
        }
        if (list.size() % 3 != 0) {
            error = where + " holds " + std::to_string(list.size()) + " indices, not whole triangles";
            return false;
        }
        // The limit applies to all submeshes together, and is checked before this one's indices
        // are reserved.
        total += list.size();
        if (total > kMaxMeshFileIndices) {
            error = "more than " + std::to_string(kMaxMeshFileIndices) + " indices";
            return false;
        }
        std::vector<uint32_t> indices;
        indices.reserve(list.size());
        for (const auto& value : list) {
            // The JSON library types whole numbers without a minus sign as unsigned, so -1 and 1.0
            // both fail here.
            if (!value.is_number_unsigned()) {
                error = where + " holds an index that is not a whole number of 0 or more";
                return false;
            }
            // Compared at 64 bits, so a huge index cannot wrap into range. Once below vertexCount,
            // which ReadNumbers() has limited, it fits the 32-bit cast.
            const auto index = value.get<uint64_t>();
            if (index >= vertexCount) {
                error = where + ": index " + std::to_string(index) + " is past the " + std::to_string(vertexCount) +
                        " positions";
                return false;
            }
            indices.push_back(uint32_t(index));
        }
        lists.push_back(std::move(indices));
    }
    return true;
}

// An empty list passes because it stands for an attribute the file leaves out. Division is exact,
// as ReadNumbers() has accepted whole groups only.
bool SameCount(const std::vector<float>& values, size_t width, size_t vertexCount, const char* key,
               std::string& error) {
    if (values.empty() || values.size() / width == vertexCount) return true;
    error = std::string("\"") + key + "\" has " + std::to_string(values.size() / width) + " entries for " +
            std::to_string(vertexCount) + " positions";
    return false;
}

}  // namespace

std::shared_ptr<Mesh> ParseMeshFile(std::string_view text, std::string& error) {
    std::string problem;
    const auto doc = ParseJson(text, &problem);
    if (doc.is_discarded()) {
        error = problem;
        return nullptr;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    const auto version = doc.find("version");
    // The type is tested before the value is read; a version written as 1.0 is a float and is
    // refused.
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != 1) {
        error = "\"version\" must be 1";
        return nullptr;
    }
    std::vector<float> positions, normals, uv, colors;
    // Evaluation stops at the first failure, so `error` describes that one and is not overwritten
    // by a later list.
    if (!ReadNumbers(doc, "positions", 3, positions, error) || !ReadNumbers(doc, "normals", 3, normals, error) ||
        !ReadNumbers(doc, "uv", 2, uv, error) || !ReadNumbers(doc, "colors", 4, colors, error))
        return nullptr;
    // This count governs everything after it: optional lists must match it and indices must stay
    // below it.
    const size_t count = positions.size() / 3;
    if (count == 0) {
        error = "no \"positions\"";
        return nullptr;
    }
    if (!SameCount(normals, 3, count, "normals", error) || !SameCount(uv, 2, count, "uv", error) ||
        !SameCount(colors, 4, count, "colors", error))
        return nullptr;
    std::vector<std::vector<uint32_t>> lists;
    if (!ReadSubMeshes(doc, count, lists, error)) return nullptr;

    auto mesh = std::make_shared<Mesh>();
    std::vector<Vector3> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
    mesh->SetVertices(std::move(v));
    if (!uv.empty()) {
        std::vector<Vector2> t(count);
        for (size_t i = 0; i < count; ++i) t[i] = {uv[2 * i], uv[2 * i + 1]};
        mesh->SetUVs(std::move(t));
    }
    if (!colors.empty()) {
        std::vector<Color> c(count);
        for (size_t i = 0; i < count; ++i)
            c[i] = {colors[4 * i], colors[4 * i + 1], colors[4 * i + 2], colors[4 * i + 3]};
        mesh->SetColors(std::move(c));
    }
    // Must come before the normals, because RecalculateNormals() works from the stored triangles
    // and vertices.
    mesh->SetSubMeshes(lists);
    if (normals.empty()) {
        mesh->RecalculateNormals();
    } else {
        std::vector<Vector3> n(count);
        // Normals from the file are brought to unit length, so the file may hold them unscaled.
        for (size_t i = 0; i < count; ++i)
            n[i] = Vector3{normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]}.Normalized();
        mesh->SetNormals(std::move(n));
    }
    return mesh;
}

// The mesh is named after the file without its folders, extension included:
// "Dozer/Meshes/Hull.mesh.json" gives "Hull.mesh.json".
std::shared_ptr<MeshAsset> MeshAsset::Decode(std::string bytes, const std::string& file, std::string& error) {
    auto mesh = ParseMeshFile(bytes, error);
    if (!mesh) return nullptr;
    mesh->name = std::filesystem::path(file).filename().string();
    auto asset = std::make_shared<MeshAsset>();
    asset->mesh = std::move(mesh);
    return asset;
}

}  // namespace engine
