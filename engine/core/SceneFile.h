#pragma once
// Scene and template files: JSON object trees.
//
//   { "objects": [ { "name": "Dozer", "tag": "Player", "layer": 8, "active": true,
//                    "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                    "components": [ { "type": "DozerController", "m_Topspeed": 12 } ],
//                    "children": [ ... ] },
//                  { "prefab": "Props/Rock", "name": "Rock 1", "position": [4, 0, 2] } ] }
//
// "rotation" is Euler degrees [x, y, z] or a quaternion [x, y, z, w]. A "prefab" entry
// creates that template and then applies the entry's own placement, components (fields
// of a component the template already has are overridden) and children. References
// between objects are paths inside the file ("Dozer/Blade"); "Dozer/Blade#2" names the
// object's third component (0 is its Transform); a component field given a bare path
// takes the object's first component of the field's type.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Asset;
class GameObject;
class Transform;

// Deepest object hierarchy that files are read to and that is written or copied; deeper
// entries are skipped with an error (the readers and writers recurse once per level).
inline constexpr int kMaxHierarchyDepth = 100;

// Assets shared between an original and its clone, named "&n" in the clone's document.
using CloneAssets = std::vector<std::shared_ptr<Asset>>;

// Creates the objects of `entries` (an array of object entries) under `parent`, runs
// their Awake/OnEnable, and returns the roots. Problems are logged naming `source`.
std::vector<GameObject*> InstantiateEntries(const nlohmann::json& entries, const std::string& source,
                                            Transform* parent = nullptr, const CloneAssets* assets = nullptr);

// Writes a live object tree as an object entry (fields at their defaults are left out).
// For files, references become paths; for clones (`forClone`), references inside the
// tree become document positions and references outside it stay live handles.
// `assets` (clones only) receives the assets the tree refers to. A tree deeper than
// kMaxHierarchyDepth is refused: null, with an error logged.
nlohmann::json SerializeObject(const GameObject* root, bool forClone = false, CloneAssets* assets = nullptr);

// Parses a scene file's text and checks its shape. Returns the "objects" array, or null
// with `error` set.
nlohmann::json ParseSceneDocument(const std::string& text, std::string& error);

}  // namespace engine
