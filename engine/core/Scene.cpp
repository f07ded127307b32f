/*
 * Replaces the active scene: looks the name up in the build list or the development scenes, reads
 * the scene file, swaps the objects and tells the listeners. LoadScene just records a name, and
 * ProcessPendingLoad later carries it out through LoadSceneNow. Everything that can fail on the
 * file as a whole comes before the old objects are destroyed, so a failed load leaves the running
 * scene as it was.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"

namespace engine {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine),
      active_(std::make_unique<Scene>(Scene{"Untitled", -1})),
      persistent_(std::make_unique<Scene>(Scene{"DontDestroyOnLoad", -1})) {}

SceneManager::~SceneManager() = default;

bool SceneManager::LoadBuildList() {
    const auto file = engine_.resources().assetsRoot() / "Scenes" / "BuildList.json";
    std::string error;
    auto text = ReadTextFile(file, &error);
    if (!text) {
        Log::Error("Build list not loaded: {} ({})", error, file.string());
        return false;
    }
    auto document = ParseJson(*text);
    if (document.is_discarded() || !document.is_object() || !document.contains("scenes") ||
        !document["scenes"].is_array()) {
        Log::Error("Build list not loaded: expected {{\"scenes\": [names]}} ({})", file.string());
        return false;
    }
    // Collected aside, so that a name of the wrong type leaves the previous build list in place.
    std::vector<std::string> names;
    for (const auto& name : document["scenes"]) {
        if (!name.is_string()) {
            Log::Error("Build list not loaded: scene names must be strings ({})", file.string());
            return false;
        }
        names.push_back(name.get<std::string>());
    }
    buildList_ = std::move(names);
    // Scenes for developers: loadable by name, with no build index.
    developmentScenes_.clear();
    if (document.contains("developmentScenes") && document["developmentScenes"].is_array())
        for (const auto& name : document["developmentScenes"])
            if (name.is_string()) developmentScenes_.push_back(name.get<std::string>());
    return true;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return int(i);
    return -1;
}

// A later request replaces an earlier one that has not run yet, and an empty name leaves nothing
// pending.
void SceneManager::LoadScene(std::string_view name) { pending_ = std::string(name); }

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        Log::Error("Scene with build index {} not loaded: the build list has {} scenes", buildIndex, buildList_.size());
        return;
    }
    // The index is turned into a name now, so a build list replaced before the load does not
    // change which scene is meant.
    pending_ = buildList_[size_t(buildIndex)];
}

void SceneManager::ProcessPendingLoad() {
    if (pending_.empty()) return;
    const std::string name = std::move(pending_);
    // Cleared before the load, so that a scene requested by an Awake or a callback during it stays
    // pending for the next call.
    pending_.clear();
    LoadSceneNow(name);
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    // Stays -1 for a development scene, which then loads without a build index.
    const int index = BuildIndexOf(name);
    const bool development =
        std::find(developmentScenes_.begin(), developmentScenes_.end(), name) != developmentScenes_.end();
    if (index < 0 && !development) {
        Log::Error("Scene '{}' not loaded: it is not in the build list", name);
        return false;
    }
    const auto file = engine_.resources().assetsRoot() / "Scenes" / (std::string(name) + ".scene.json");
    std::string error;
    auto text = ReadTextFile(file, &error);
    nlohmann::json objects;
    if (text) objects = ParseSceneDocument(*text, error);
    // An empty "objects" array is not null: it loads as a scene without objects.
    if (!text || objects.is_null()) {
        Log::Error("Scene '{}' not loaded: {} ({})", name, error, file.string());
        return false;
    }
    engine_.DestroySceneObjects();
    retired_.push_back(std::move(active_));
    // Set before the objects are created, so that code run by their lifecycle already finds the
    // new scene active.
    active_ = std::make_unique<Scene>(Scene{std::string(name), index});
    InstantiateEntries(objects, file.filename().string());
    Log::Info("Scene '{}' loaded", name);
    // The loop walks the vector itself, so a callback must not add or remove callbacks.
    for (auto& callback : sceneLoaded) callback(*active_);
    return true;
}

void SceneManager::NewEmptyScene(std::string_view name) {
    engine_.DestroySceneObjects();
    retired_.push_back(std::move(active_));
    // The name need not be in the build list; the index is then -1.
    active_ = std::make_unique<Scene>(Scene{std::string(name), BuildIndexOf(name)});
    for (auto& callback : sceneLoaded) callback(*active_);
}

}  // namespace engine
