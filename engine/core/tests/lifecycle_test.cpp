// Object lifetime and the per-frame lifecycle of components and behaviours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string>* gEvents = nullptr;

// Records every callback as "name:Callback".
class Recorder : public Behaviour {
    TESSVALE_COMPONENT(Recorder)
public:
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void FixedUpdate() override { Add("FixedUpdate"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

private:
    void Add(const char* what) {
        if (gEvents) gEvents->push_back(gameObject()->name() + ":" + what);
    }
};

class Counter : public Behaviour {
    TESSVALE_COMPONENT(Counter)
public:
    int updates = 0;
    int fixedUpdates = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
};

class LifecycleTest : public engine::testing::EngineTest {
protected:
    LifecycleTest() { gEvents = &events; }
    ~LifecycleTest() override { gEvents = nullptr; }
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartBeforeFirstUpdateNextFrame) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (Events{"a:Awake", "a:OnEnable"}));
    Step(1, 0.01);  // shorter than a fixed step
    EXPECT_EQ(Take(), (Events{"a:Start", "a:Update", "a:LateUpdate"}));
    Step(1, 0.01);
    EXPECT_EQ(Take(), (Events{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabledOrUpdated) {
    GameObject* a = GameObject::Create("a");
    auto* counter = a->AddComponent<Counter>();
    counter->SetEnabled(false);
    Step(3);
    EXPECT_EQ(counter->updates, 0);
    counter->SetEnabled(true);
    Step(2);
    EXPECT_EQ(counter->updates, 2);
}

TEST_F(LifecycleTest, InactiveObjectIsAwokenOnlyWhenActivated) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Recorder>();
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    Step(2);
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Events{"child:Awake", "child:OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(Take(), (Events{"child:OnDisable"}));
    EXPECT_EQ(GameObject::Find("child"), nullptr);  // lookups skip inactive objects
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndReferencesReadNone) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    auto* recorder = child->AddComponent<Recorder>();
    Ref<GameObject> parentRef(parent);
    Ref<GameObject> childRef(child);
    Ref<Recorder> recorderRef(recorder);
    Step();
    Take();

    Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    EXPECT_TRUE(recorderRef);
    Step(1, 0.001);  // too short for a physics step
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(recorderRef.Get(), nullptr);
    // The frame ran its updates before the destroy, then OnDisable and OnDestroy.
    EXPECT_EQ(Take(), (Events{"child:Update", "child:LateUpdate", "child:OnDisable", "child:OnDestroy"}));

    // A new object that reuses the slot does not revive the stale reference.
    GameObject::Create("newcomer");
    EXPECT_FALSE(childRef);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject* a = GameObject::Create("a");
    auto* counter = a->AddComponent<Counter>();
    Ref<Counter> ref(counter);
    Destroy(counter);
    EXPECT_EQ(a->GetComponent<Counter>(), nullptr);  // already hidden from lookups
    Step();
    EXPECT_FALSE(ref);
    EXPECT_NE(a->transform(), nullptr);
    Destroy(a->transform());
    EXPECT_TRUE(log.Contains("Destroying the Transform of 'a' is not allowed"));
}

TEST_F(LifecycleTest, DelayedDestroyCountsScaledTime) {
    Ref<GameObject> a(GameObject::Create("a"));
    Destroy(a.Get(), 0.5f);
    Time::SetTimeScale(0.5f);
    StepSeconds(0.9, 0.1);
    EXPECT_TRUE(a);
    StepSeconds(0.2, 0.1);
    EXPECT_FALSE(a);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    struct Case {
        float timeScale;
        int expectedFixedSteps;  // over one second of wall-clock time
    };
    for (const Case c : {Case{1.0f, 50}, Case{0.5f, 25}, Case{0.01f, 0}, Case{0.0f, 0}}) {
        Counter* counter = GameObject::Create("c")->AddComponent<Counter>();
        Step();  // Start
        counter->fixedUpdates = 0;
        Time::SetTimeScale(c.timeScale);
        StepSeconds(1.0, 0.01);
        // Allow one step of slack for where the accumulator stood.
        EXPECT_NEAR(counter->fixedUpdates, c.expectedFixedSteps, 1) << "time scale " << c.timeScale;
        EXPECT_EQ(counter->updates, 101) << "updates run every frame whatever the time scale";
        Time::SetTimeScale(1.0f);
        Destroy(counter->gameObject());
        Step();
    }
}

TEST_F(LifecycleTest, TimeReportsScaledAndUnscaledDelta) {
    Time::SetTimeScale(0.25f);
    Step(1, 0.04);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.04f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.01f);
    EXPECT_EQ(Time::frameCount(), 1u);
    Time::SetTimeScale(0.0f);
    Step(1, 0.04);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.08f);
}

TEST_F(LifecycleTest, LookupsByNameTagTypeAndHierarchy) {
    GameObject* root = GameObject::Create("Dozer");
    GameObject* blade = GameObject::Create("Blade");
    blade->transform()->SetParent(root->transform());
    blade->SetTag("Plow");
    auto* counter = blade->AddComponent<Counter>();

    EXPECT_EQ(GameObject::Find("Blade"), blade);
    EXPECT_EQ(GameObject::Find("Dozer/Blade"), blade);
    EXPECT_EQ(GameObject::Find("Blade/Dozer"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Plow"), blade);
    EXPECT_EQ(GameObject::FindObjectOfType<Counter>(), counter);
    EXPECT_EQ(root->GetComponentInChildren<Counter>(), counter);
    EXPECT_EQ(root->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(blade->GetComponentInParent<Transform>(), blade->transform());

    blade->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Counter>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Counter>(true), counter);
    EXPECT_EQ(GameObject::FindObjectOfType<Counter>(true), counter);
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Behaviour {
        const char* TypeName() const override { return "Spawner"; }
        Counter* spawned = nullptr;
        void Update() override {
            if (!spawned) spawned = GameObject::Create("spawned")->AddComponent<Counter>();
        }
    };
    auto* spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
    Step();  // Start, then the Update that spawns
    ASSERT_NE(spawner->spawned, nullptr);
    EXPECT_EQ(spawner->spawned->updates, 0);
    Step();
    EXPECT_EQ(spawner->spawned->updates, 1);
}

}  // namespace
