/*
 * Runs a headless engine over a temporary asset folder and checks when scene and resource loads
 * take effect and what a failed load leaves behind. The fixture writes the scene, prefab and text
 * files, then each test requests loads and steps frames by hand. A probe component and a
 * scene-loaded callback append to one shared event list, so a test can compare the exact order of
 * update, late update and scene switch. Async loads are observed through static atomics on a test
 * asset whose decoding runs on the loader thread.
 */
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Resources.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDir.h"

namespace engine {
namespace {

// Ordered record shared by the probe component and the scene-loaded callback. It outlives each
// fixture, so it is cleared before a test relies on its contents.
std::vector<std::string> gEvents;

// Asks for scene B from its Update once `requestLoad` is set, and records the frame's phases.
class SceneProbe final : public Behaviour {
    TESSVALE_COMPONENT(SceneProbe)

public:
    bool requestLoad = false;
    void Update() override {
        if (!requestLoad) return;
        // Cleared before the request so that one set flag gives one load; left on, the probe would
        // ask again on each later update.
        requestLoad = false;
        Engine::Current().scenes().LoadScene("B");
        // Still reads its own game object after asking for the load, which works because the scene
        // switch waits for the end of the frame.
        gEvents.push_back("update " + gameObject()->name());
    }
    void LateUpdate() override { gEvents.push_back("late " + gameObject()->name()); }
};

// A plain-text asset whose decoding (on the loader's thread) is counted.
class TextNote final : public Asset {
public:
    // Completes the resource path: "Notes/Hello" is looked up as Resources/Notes/Hello.txt.
    static constexpr const char* kExtension = ".txt";
    static std::shared_ptr<TextNote> Decode(std::string bytes, const std::string& file, std::string& error) {
        auto note = std::make_shared<TextNote>();
        if (decodeMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(decodeMs.load()));
        note->text = std::move(bytes);
        // Counted after the sleep and the text move, so a test that sees the count rise knows the
        // slow part is over, though this function has not returned yet.
        ++decodes;
        return note;
    }
    std::string text;
    // Atomic because the loader thread raises it while the test thread polls it. It carries over
    // between tests, so compare against a starting value rather than zero.
    static inline std::atomic<int> decodes{0};
    static inline std::atomic<int> decodeMs{0};  // a slow decoder
};

// Owns the asset folder, the log capture and the engine. Members are built in declaration order
// and destroyed in reverse, so the engine starts after the folder and capture exist and is gone
// before either of them.
class SceneManagerTest : public ::testing::Test {
protected:
    SceneManagerTest() {
        // Position in this list is the build index: A is 0 and B is 1. The last three entries are
        // listed but cannot load: Missing gets no file, Broken is cut off mid-JSON and Shapeless
        // lacks the "objects" array.
        Write("Scenes/BuildList.json", R"({"scenes": ["A", "B", "Missing", "Broken", "Shapeless"]})");
        Write("Scenes/A.scene.json", R"({"objects": [
            {"name": "Alpha", "components": [{"type": "SceneProbe"}], "children": [{"name": "AlphaChild"}]}]})");
        Write("Scenes/B.scene.json", R"({"objects": [{"name": "Beta"}]})");
        Write("Scenes/Broken.scene.json", R"({"objects": [ {"name": )");
        Write("Scenes/Shapeless.scene.json", R"({"things": []})");
        Write("Resources/Props/Crate.prefab.json", R"({"name": "Crate"})");
        Write("Resources/Props/Barrel.prefab.json", R"({"name": "Barrel"})");
        Write("Resources/Props/Cone.prefab.json", R"({"name": "Cone"})");
        Write("Resources/Props/Bad.prefab.json", R"([1, 2)");
        Write("Resources/Notes/Hello.txt", "hello");
        headless = std::make_unique<testing::HeadlessEngine>(assets.Path());
        // Scene A names this component type in its JSON, so it is registered before any test loads
        // that scene.
        engine().componentRegistry().Register<SceneProbe>();
        gEvents.clear();
        engine().scenes().sceneLoaded.push_back([](Scene& scene) { gEvents.push_back("loaded " + scene.name); });
    }
    void Write(const std::string& relative, const std::string& text) {
        // An output stream does not create folders, so the parents have to exist before the file
        // is opened.
        std::filesystem::create_directories((assets / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the engine reads it. Opening truncates, which lets a test replace a file written by the
        // constructor.
        std::ofstream(assets / relative) << text;
    }
    Engine& engine() { return headless->engine(); }
    SceneManager& scenes() { return engine().scenes(); }
    void Step(int frames = 1) { headless->Step(frames); }
    // Loads the build list and scene A.
    void StartInA() {
        // A failed ASSERT here leaves just this helper, not the calling test, so callers still
        // check that the objects they need were found.
        ASSERT_TRUE(scenes().LoadBuildList());
        ASSERT_TRUE(scenes().LoadSceneNow("A"));
        gEvents.clear();
        log.Clear();
    }

    testing::TempDir assets{"scene-manager-assets"};
    testing::LogCapture log;
    std::unique_ptr<testing::HeadlessEngine> headless;
};

TEST_F(SceneManagerTest, LoadsByNameAndIndexAtTheEndOfTheFrame) {
    ASSERT_TRUE(scenes().LoadBuildList());
    EXPECT_EQ(scenes().buildList(), (std::vector<std::string>{"A", "B", "Missing", "Broken", "Shapeless"}));
    ASSERT_TRUE(scenes().LoadSceneNow("A"));
    EXPECT_EQ(scenes().activeScene()->name, "A");
    EXPECT_EQ(scenes().activeScene()->buildIndex, 0);
    // A Ref turns false once its object is destroyed, so these handles can be tested after the
    // scene switch, when a raw pointer to the same object would dangle.
    Ref<GameObject> alpha = GameObject::Find("Alpha");
    Ref<GameObject> alphaChild = GameObject::Find("Alpha/AlphaChild");
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alphaChild);
    EXPECT_EQ(alpha->scene(), scenes().activeScene());

    GameObject* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    GameObject* keeperChild = GameObject::Create("KeeperChild");
    // The child is parented after the keeper was made persistent, and is expected to survive the
    // switch through its parent alone.
    keeperChild->transform()->SetParent(keeper->transform());
    Ref<GameObject> keeperRef = keeper;
    Ref<GameObject> keeperChildRef = keeperChild;
    EXPECT_EQ(keeper->scene(), scenes().persistentScene());

    // Requested from Update: the rest of the frame still runs on the old scene.
    gEvents.clear();
    alpha->GetComponent<SceneProbe>()->requestLoad = true;
    Step();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"update Alpha", "late Alpha", "loaded B"}));
    EXPECT_FALSE(alpha);
    EXPECT_FALSE(alphaChild);
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(keeperChildRef);
    EXPECT_EQ(keeperChild->transform()->parent(), keeper->transform());
    ASSERT_NE(GameObject::Find("Beta"), nullptr);
    EXPECT_EQ(GameObject::Find("Beta")->scene(), scenes().activeScene());
    EXPECT_EQ(scenes().activeScene()->name, "B");
    EXPECT_EQ(scenes().activeScene()->buildIndex, 1);

    // By index: nothing changes until the frame ends.
    Ref<GameObject> beta = GameObject::Find("Beta");
    // Called between frames this time, and still deferred: the pending flag is set while B and its
    // objects stay in place until the next step.
    scenes().LoadScene(0);
    EXPECT_TRUE(scenes().loadPending());
    EXPECT_TRUE(beta);
    EXPECT_EQ(scenes().activeScene()->name, "B");
    Step();
    EXPECT_FALSE(scenes().loadPending());
    EXPECT_FALSE(beta);
    EXPECT_EQ(scenes().activeScene()->name, "A");
    EXPECT_NE(GameObject::Find("Alpha"), nullptr);
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(SceneManagerTest, UnloadableScenesLogOneErrorAndKeepTheCurrentScene) {
    StartInA();
    Ref<GameObject> alpha = GameObject::Find("Alpha");
    ASSERT_TRUE(alpha);
    auto fileOf = [&](const std::string& name) { return (assets / "Scenes" / (name + ".scene.json")).string(); };
    struct Case {
        std::string scene;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"C", "Scene 'C' not loaded: it is not in the build list"},
        {"Missing", "Scene 'Missing' not loaded: file not found (" + fileOf("Missing") + ")"},
        {"Broken", "Scene 'Broken' not loaded: not valid JSON (syntax error at byte 24) (" + fileOf("Broken") + ")"},
        {"Shapeless", "Scene 'Shapeless' not loaded: no \"objects\" array (" + fileOf("Shapeless") + ")"},
    };
    // Scene A has to survive each failure, since the next case starts from it. The log is cleared
    // per case so that a duplicate or leftover error line would fail the comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        log.Clear();
        scenes().LoadScene(c.scene);
        Step();
        EXPECT_EQ(log.Lines(LogLevel::Error), std::vector<std::string>{c.line});
        EXPECT_EQ(scenes().activeScene()->name, "A");
        EXPECT_TRUE(alpha);
        EXPECT_FALSE(scenes().loadPending());
    }

    log.Clear();
    // The list has 5 entries, so valid indices are 0 to 4. A bad index is refused inside the call:
    // the error is there without a step and nothing becomes pending.
    scenes().LoadScene(7);
    EXPECT_EQ(log.Lines(LogLevel::Error),
              std::vector<std::string>{"Scene with build index 7 not loaded: the build list has 5 scenes"});
    EXPECT_FALSE(scenes().loadPending());
    EXPECT_EQ(
        std::count_if(gEvents.begin(), gEvents.end(), [](const std::string& e) { return e.starts_with("loaded"); }),
        0);  // no sceneLoaded callback for any of these
}

TEST_F(SceneManagerTest, ResourcesAreCachedAndMissingOnesNamed) {
    Resources& resources = engine().resources();
    const auto crate = resources.Load<Prefab>("Props/Crate");
    ASSERT_NE(crate, nullptr);
    // Compares shared pointers, so it passes if the second load returns the same instance rather
    // than an equal copy.
    EXPECT_EQ(resources.Load<Prefab>("Props/Crate"), crate);
    EXPECT_EQ(crate->path(), "Props/Crate");
    EXPECT_EQ(crate->root()["name"], "Crate");
    EXPECT_EQ(resources.CachedCount(), 1u);

    auto fileOf = [&](const std::string& path) { return (assets / "Resources" / (path + ".prefab.json")).string(); };
    EXPECT_EQ(resources.Load<Prefab>("Props/Nope"), nullptr);
    EXPECT_EQ(resources.Load<Prefab>("Props/Bad"), nullptr);
    EXPECT_EQ(
        log.Lines(LogLevel::Error),
        (std::vector<std::string>{
            "Resource 'Props/Nope' not loaded: file not found (" + fileOf("Props/Nope") + ")",
            "Resource 'Props/Bad' not loaded: not valid JSON (syntax error at byte 6) (" + fileOf("Props/Bad") + ")"}));
    EXPECT_EQ(resources.CachedCount(), 1u);  // failures are not cached
}

TEST_F(SceneManagerTest, UnloadUnusedAssetsReleasesOnlyUnreferencedOnes) {
    Resources& resources = engine().resources();
    auto held = resources.Load<Prefab>("Props/Crate");
    // The returned pointer dies with this statement, leaving Barrel referenced by the cache alone.
    // It is the one asset of three that the first unload may release.
    ASSERT_NE(resources.Load<Prefab>("Props/Barrel"), nullptr);  // dropped at once
    AssetRef<Prefab> field;
    // Cone is held through an AssetRef instead of a shared pointer, to show that such a field also
    // counts as a use.
    field.Set(resources.Load<Prefab>("Props/Cone"));
    ASSERT_EQ(resources.CachedCount(), 3u);

    EXPECT_EQ(resources.UnloadUnusedAssets(), 1);
    EXPECT_EQ(resources.CachedCount(), 2u);
    EXPECT_EQ(resources.Load<Prefab>("Props/Crate"), held);
    EXPECT_EQ(resources.Load<Prefab>("Props/Cone"), field.shared());
    EXPECT_EQ(resources.CachedCount(), 2u);  // both still cached: no reload

    held.reset();
    field.Set(nullptr);
    EXPECT_EQ(resources.UnloadUnusedAssets(), 2);
    EXPECT_EQ(resources.CachedCount(), 0u);
}

// Steps frames until the request is done, giving the loader thread time; bounded.
TEST_F(SceneManagerTest, LoadAsyncIsDoneOnALaterFrame) {
    Resources& resources = engine().resources();
    // Baseline for the wait below, since earlier tests in the same process may already have
    // decoded notes.
    const int decodesBefore = TextNote::decodes;
    auto request = resources.LoadAsync<TextNote>("Notes/Hello");
    // Even once the loader thread has finished, the request is not done within this frame.
    for (int i = 0; i < 5000 && TextNote::decodes == decodesBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The counter rises just before Decode returns, so this pause lets the loader thread finish
    // handing over its result before the request is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->asset(), nullptr);
    EXPECT_EQ(request->progress(), 0.0f);

    Step();
    ASSERT_TRUE(request->isDone()) << "done on the next frame";
    ASSERT_NE(request->asset(), nullptr);
    EXPECT_EQ(request->asset()->text, "hello");
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(resources.Load<TextNote>("Notes/Hello"), request->asset());  // now cached

    // An already cached asset follows the same rule and gives the cached copy.
    auto again = resources.LoadAsync<TextNote>("Notes/Hello");
    EXPECT_FALSE(again->isDone());
    Step();
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(again->asset(), request->asset());

    // A failed load is done too, with no asset and the reason logged.
    auto missing = resources.LoadAsync<TextNote>("Notes/Nope");
    // One step is enough for a failure as well, so code waiting on a request does not hang when
    // the file is absent.
    Step();
    ASSERT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
    const std::string file = (assets / "Resources/Notes/Nope.txt").string();
    EXPECT_EQ(log.Lines(LogLevel::Error),
              std::vector<std::string>{"Resource 'Notes/Nope' not loaded: file not found (" + file + ")"});
    // The one entry is Hello; the failed request added nothing.
    EXPECT_EQ(resources.CachedCount(), 1u);
}

// However slow the loader thread, the request is done on the frame after it, never later:
// a wait that counts frames sees the same count on every run.
TEST_F(SceneManagerTest, ASlowBackgroundLoadIsStillDoneOnTheNextFrame) {
    // Slow enough that a step that did not wait for the loader thread would end before the decode
    // does.
    TextNote::decodeMs = 80;
    auto request = engine().resources().LoadAsync<TextNote>("Notes/Hello");
    Step();
    // Reset before the first ASSERT, which may leave the test early; the delay is static and would
    // otherwise slow later tests.
    TextNote::decodeMs = 0;
    ASSERT_TRUE(request->isDone());
    ASSERT_NE(request->asset(), nullptr);
    EXPECT_EQ(request->asset()->text, "hello");
}

TEST_F(SceneManagerTest, DevelopmentScenesLoadByNameButHaveNoBuildIndex) {
    // Replaces the fixture's list before it is loaded, so Shapeless, whose file still exists, is
    // now on neither list.
    Write("Scenes/BuildList.json", R"({"scenes": ["A"], "developmentScenes": ["B"]})");
    ASSERT_TRUE(scenes().LoadBuildList());
    EXPECT_EQ(scenes().buildList(), std::vector<std::string>{"A"});
    ASSERT_TRUE(scenes().LoadSceneNow("B"));
    // B loads by name, but -1 marks it as having no position in the build list.
    EXPECT_EQ(scenes().activeScene()->buildIndex, -1);
    EXPECT_FALSE(scenes().LoadSceneNow("Shapeless")) << "a scene on neither list is refused";
    EXPECT_TRUE(log.Contains("Scene 'Shapeless' not loaded: it is not in the build list"));
}

}  // namespace
}  // namespace engine
