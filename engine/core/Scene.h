#pragma once
// Scenes by name or build index. A load requested during a frame happens at its end:
// every object that does not survive scene loads is destroyed, then the scene file's
// objects are created. A scene that cannot be read is logged and the old one stays.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

struct Scene {
    std::string name;
    int buildIndex = -1;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    Scene* activeScene() { return active_.get(); }
    Scene* persistentScene() { return persistent_.get(); }

    // The build list names the scenes and gives their indices ("Scenes/BuildList.json"); its
    // "developmentScenes" load by name only (tools, demos).
    bool LoadBuildList();
    void SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int BuildIndexOf(std::string_view name) const;

    // Requests a load at the end of the current frame.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    // Loads at once (start-up, tests). Returns false when the scene cannot be read.
    bool LoadSceneNow(std::string_view name);
    // Replaces the scene by an empty one (tests, tools).
    void NewEmptyScene(std::string_view name);
    void ProcessPendingLoad();
    bool loadPending() const { return !pending_.empty(); }

    // Called after each scene load with the new active scene.
    std::vector<std::function<void(Scene&)>> sceneLoaded;

private:
    Engine& engine_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<Scene>> retired_;  // kept so stale Scene* never dangle
    std::vector<std::string> buildList_;
    std::vector<std::string> developmentScenes_;
    std::string pending_;
};

}  // namespace engine
