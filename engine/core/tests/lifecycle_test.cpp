// Object lifetime and the per-frame lifecycle of components and behaviours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

// Points at the running test's list and is null otherwise. Callbacks take no arguments, so they
// reach the list through this.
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
    // Reads the object's name even in OnDestroy, so the name must still be readable while the
    // object is being torn down. Without a list the event is dropped.
    void Add(const char* what) {
        if (gEvents) gEvents->push_back(gameObject()->name() + ":" + what);
    }
};

// Counts calls where a test cares how often they came rather than in what order.
class Counter : public Behaviour {
    TESSVALE_COMPONENT(Counter)
public:
    int updates = 0;
    int fixedUpdates = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
};

// Lends its event list to the recorders for the length of one test.
class LifecycleTest : public engine::testing::EngineTest {
public:
    LifecycleTest() { gEvents = &events; }
    // This body runs before the list and the base fixture are destroyed, so a callback during that
    // teardown finds null and not a dead list.
    ~LifecycleTest() override { gEvents = nullptr; }
    // Hands over the events so far and leaves the list empty, so the next call returns just what
    // happened in between.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartBeforeFirstUpdateNextFrame) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (Events{"a:Awake", "a:OnEnable"}));
    // A fixed step is 0.02 seconds, so this frame leaves 0.01 in the accumulator and runs no
    // FixedUpdate.
    Step(1, 0.01);  // shorter than a fixed step
    EXPECT_EQ(Take(), (Events{"a:Start", "a:Update", "a:LateUpdate"}));
    Step(1, 0.01);
    // The second 0.01 completes the 0.02, and the fixed step runs ahead of Update. Start does not
    // come again.
    EXPECT_EQ(Take(), (Events{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabledOrUpdated) {
    GameObject* a = GameObject::Create("a");
    auto* counter = a->AddComponent<Counter>();
    // The component was enabled when it was added; switching it off before the first frame must
    // keep Update from ever being reached.
    counter->SetEnabled(false);
    Step(3);
    EXPECT_EQ(counter->updates, 0);
    counter->SetEnabled(true);
    Step(2);
    // Start and the first Update share a frame, so two frames give two updates.
    EXPECT_EQ(counter->updates, 2);
}

TEST_F(LifecycleTest, InactiveObjectIsAwokenOnlyWhenActivated) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    // Added once the child is already under the inactive parent; on an active object, Awake would
    // have run at once.
    child->AddComponent<Recorder>();
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched; it is held back by its parent alone.
    EXPECT_TRUE(child->activeSelf());
    Step(2);
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    // Awake was put off, not lost: activating the parent reaches the child and brings both
    // callbacks at once.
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
    // Drops the events of setup and of the first frame, so the comparison below covers just the
    // frame of the destroy.
    Take();

    Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    EXPECT_TRUE(recorderRef);
    Step(1, 0.001);  // too short for a physics step
    EXPECT_FALSE(parentRef);
    // Only the parent was named in the Destroy; its child and the child's components go with it.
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
    // The object hides the component right away, while a reference to it is checked only after the
    // frame ends.
    EXPECT_EQ(a->GetComponent<Counter>(), nullptr);  // already hidden from lookups
    Step();
    EXPECT_FALSE(ref);
    EXPECT_NE(a->transform(), nullptr);
    // The object cannot be without its Transform, so this request is logged and refused.
    Destroy(a->transform());
    EXPECT_TRUE(log.Contains("Destroying the Transform of 'a' is not allowed"));
}

TEST_F(LifecycleTest, DelayedDestroyCountsScaledTime) {
    Ref<GameObject> a(GameObject::Create("a"));
    // Half a second of scaled time lasts one second of wall-clock time at scale 0.5, although the
    // scale is set after this call.
    Destroy(a.Get(), 0.5f);
    Time::SetTimeScale(0.5f);
    // 0.9 seconds count as 0.45, short of the delay; the 0.2 below bring the total to 0.55 and
    // pass it.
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
    // With a fixed step of 0.02, one second gives 1 / 0.02 = 50 steps, and half speed gives 25. At
    // scale 0.01 just 0.01 seconds pass, less than one step.
    for (const Case c : {Case{1.0f, 50}, Case{0.5f, 25}, Case{0.01f, 0}, Case{0.0f, 0}}) {
        Counter* counter = GameObject::Create("c")->AddComponent<Counter>();
        Step();  // Start
        // Leaves out fixed steps from the frame that ran Start. The update count is not cleared,
        // so it still includes that frame.
        counter->fixedUpdates = 0;
        Time::SetTimeScale(c.timeScale);
        StepSeconds(1.0, 0.01);
        // Allow one step of slack for where the accumulator stood.
        EXPECT_NEAR(counter->fixedUpdates, c.expectedFixedSteps, 1) << "time scale " << c.timeScale;
        // 100 frames of 0.01 seconds plus the frame that ran Start.
        EXPECT_EQ(counter->updates, 101) << "updates run every frame whatever the time scale";
        // The scale is global and would carry over into the Start frame of the next case.
        Time::SetTimeScale(1.0f);
        Destroy(counter->gameObject());
        Step();
    }
}

TEST_F(LifecycleTest, TimeReportsScaledAndUnscaledDelta) {
    Time::SetTimeScale(0.25f);
    Step(1, 0.04);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.04f);
    // 0.04 seconds at scale 0.25 are 0.01.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.01f);
    EXPECT_EQ(Time::frameCount(), 1u);
    Time::SetTimeScale(0.0f);
    Step(1, 0.04);
    // At scale 0 game time stands still, while unscaled time goes on: two frames of 0.04 make the
    // 0.08 below.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.08f);
}

TEST_F(LifecycleTest, LookupsByNameTagTypeAndHierarchy) {
    GameObject* root = GameObject::Create("Dozer");
    GameObject* blade = GameObject::Create("Blade");
    blade->transform()->SetParent(root->transform());
    blade->SetTag("Plow");
    auto* counter = blade->AddComponent<Counter>();

    // A bare name finds an object at any depth; a path must run from parent to child, so the
    // reversed one finds nothing.
    EXPECT_EQ(GameObject::Find("Blade"), blade);
    EXPECT_EQ(GameObject::Find("Dozer/Blade"), blade);
    EXPECT_EQ(GameObject::Find("Blade/Dozer"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Plow"), blade);
    EXPECT_EQ(GameObject::FindObjectOfType<Counter>(), counter);
    EXPECT_EQ(root->GetComponentInChildren<Counter>(), counter);
    // This lookup stays on the object itself, and the Counter is on its child.
    EXPECT_EQ(root->GetComponent<Counter>(), nullptr);
    // The search upwards begins with the object itself, so it returns Blade's own Transform and
    // not Dozer's.
    EXPECT_EQ(blade->GetComponentInParent<Transform>(), blade->transform());

    blade->SetActive(false);
    // Inactive objects are passed over unless the caller asks for them with true.
    EXPECT_EQ(root->GetComponentInChildren<Counter>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Counter>(true), counter);
    EXPECT_EQ(GameObject::FindObjectOfType<Counter>(true), counter);
}

// Lookups by type: a final declared type is matched by its key, anything else by its class
// hierarchy; a final subclass that never declared itself is still found by its own type.
class Tool : public Behaviour {
    TESSVALE_COMPONENT(Tool)
};
class Spade final : public Tool {
    TESSVALE_COMPONENT(Spade)
};
class Rake final : public Tool {};  // inherits Tool's declaration
class Hoe final : public Behaviour {
    TESSVALE_COMPONENT(Hoe)
};

TEST_F(LifecycleTest, ComponentLookupsMatchTheDynamicType) {
    GameObject* shed = GameObject::Create("Shed");
    // Rake is added before Spade, and lookups through the shared base follow that order.
    Rake* rake = shed->AddComponent<Rake>();
    Spade* spade = shed->AddComponent<Spade>();
    EXPECT_EQ(shed->GetComponent<Spade>(), spade);
    EXPECT_EQ(shed->GetComponent<Rake>(), rake);
    // Both components are Tools; a single lookup returns the first, and the list below holds both
    // in the order they were added.
    EXPECT_EQ(shed->GetComponent<Tool>(), rake);
    // Hoe shares the Behaviour base with the others, which is not enough to match.
    EXPECT_EQ(shed->GetComponent<Hoe>(), nullptr);
    EXPECT_EQ(shed->GetComponents<Tool>(), (std::vector<Tool*>{rake, spade}));
    EXPECT_EQ(shed->GetComponents<Spade>(), (std::vector<Spade*>{spade}));
    EXPECT_EQ(shed->GetComponent<Transform>(), shed->transform());
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Behaviour {
        const char* TypeName() const override { return "Spawner"; }
        Counter* spawned = nullptr;
        void Update() override {
            // The check keeps it to one object, which later frames then observe.
            if (!spawned) spawned = GameObject::Create("spawned")->AddComponent<Counter>();
        }
    };
    auto* spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
    Step();  // Start, then the Update that spawns
    ASSERT_NE(spawner->spawned, nullptr);
    // The new Counter is added while the update pass is running, and that pass must not pick it up
    // before its Start.
    EXPECT_EQ(spawner->spawned->updates, 0);
    Step();
    EXPECT_EQ(spawner->spawned->updates, 1);
}

// Start only; records it and activates `targets`.
class Activator : public Behaviour {
    TESSVALE_COMPONENT(Activator)
public:
    std::vector<GameObject*> targets;
    void Start() override {
        if (gEvents) gEvents->push_back(gameObject()->name() + ":Start");
        for (GameObject* target : targets) target->SetActive(true);
    }
};

TEST_F(LifecycleTest, LongInactiveBehaviourStartsOnceBeforeItsFirstUpdateWhenActivated) {
    GameObject* a = GameObject::Create("a");
    a->SetActive(false);
    a->AddComponent<Recorder>();
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Recorder>();
    // Long enough to show that waiting costs the inactive behaviour nothing: it must neither get
    // callbacks nor lose its place.
    Step(200, 0.02);  // one fixed step per frame
    // A search from the end limited to position 0 matches a prefix alone, so npos means the event
    // does not belong to "a".
    for (const std::string& e : Take()) EXPECT_EQ(e.rfind("a:", 0), std::string::npos) << e;

    a->SetActive(true);
    EXPECT_EQ(Take(), (Events{"a:Awake", "a:OnEnable"}));
    Step(1, 0.02);
    // Start comes before the fixed step of the same frame. "a" runs ahead of "b" because it was
    // registered first, though it was activated 200 frames later.
    EXPECT_EQ(Take(), (Events{"a:Start", "a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:Update", "a:LateUpdate",
                              "b:LateUpdate"}));

    // Deactivated and activated again: no second Start.
    a->SetActive(false);
    Step(5, 0.02);
    a->SetActive(true);
    // Drops the OnDisable and OnEnable pair along with what "b" did in the meantime.
    Take();
    Step(1, 0.02);
    EXPECT_EQ(Take(),
              (Events{"a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
}

TEST_F(LifecycleTest, StartsFollowTheOrderOfRegistrationNotOfActivation) {
    std::vector<GameObject*> objects;
    for (const char* name : {"p0", "p1", "p2", "p3"}) {
        GameObject* o = GameObject::Create(name);
        o->SetActive(false);
        o->AddComponent<Recorder>();
        objects.push_back(o);
    }
    Step(3, 0.02);
    // Removes an entry from among those waiting to start; the others must keep their order. The
    // pointer is dead from here on, so the loop below leaves out index 2.
    DestroyImmediate(objects[2]);  // gone while waiting
    // Activated backwards, so that starting in the order of activation would give p3 first and
    // fail.
    for (int i : {3, 1, 0}) objects[size_t(i)]->SetActive(true);
    Take();
    Step(1, 0.01);  // shorter than a fixed step
    EXPECT_EQ(Take(), (Events{"p0:Start", "p1:Start", "p3:Start", "p0:Update", "p1:Update", "p3:Update",
                              "p0:LateUpdate", "p1:LateUpdate", "p3:LateUpdate"}));
}

TEST_F(LifecycleTest, ActivatedInAStartBehavioursLaterInOrderStartInThatPassEarlierOnesInTheNext) {
    auto inactiveRecorder = [](const char* name) {
        // Deactivated before the Recorder is added, so nothing is recorded until the activator
        // switches it on.
        GameObject* o = GameObject::Create(name);
        o->SetActive(false);
        o->AddComponent<Recorder>();
        return o;
    };
    GameObject* early = inactiveRecorder("early");
    // Made between "early" and the late ones, which fixes its place in the order: one target lies
    // behind the running pass and two lie ahead.
    auto* activator = GameObject::Create("activator")->AddComponent<Activator>();
    // Adding it enabled it, so it is switched off before a frame can run its Start and activate
    // the targets too soon.
    activator->SetEnabled(false);
    GameObject* late1 = inactiveRecorder("late1");
    GameObject* late2 = inactiveRecorder("late2");
    // Deliberately out of order: Awake and OnEnable follow this list, while the Starts follow
    // registration and put late1 before late2.
    activator->targets = {late2, early, late1};
    Step(3, 0.02);
    EXPECT_TRUE(Take().empty());

    activator->SetEnabled(true);
    // Exactly one fixed step long, so the frame has a second pass in which "early" can start
    // before its first FixedUpdate.
    Step(1, 0.02);
    // The pass before the fixed step starts the later ones, in order; "early" waits for the
    // pass inside the fixed step.
    EXPECT_EQ(Take(),
              (Events{"activator:Start", "late2:Awake", "late2:OnEnable", "early:Awake", "early:OnEnable",
                      "late1:Awake", "late1:OnEnable", "late1:Start", "late2:Start", "early:Start", "early:FixedUpdate",
                      "late1:FixedUpdate", "late2:FixedUpdate", "early:Update", "late1:Update", "late2:Update",
                      "early:LateUpdate", "late1:LateUpdate", "late2:LateUpdate"}));
}

class UpdateOnly : public Behaviour {
    TESSVALE_COMPONENT(UpdateOnly)
public:
    int updates = 0;
    int fixedUpdates = 0;
    void Update() override { ++updates; }
};
// Declares no type of its own: it must still get the FixedUpdate it adds.
class UndeclaredSubclass final : public UpdateOnly {
public:
    void FixedUpdate() override { ++fixedUpdates; }
};
// Has the override but declares no type, so the final class below must be credited with a callback
// it inherits.
class FixedBase : public Behaviour {
public:
    int fixedUpdates = 0;
    void FixedUpdate() override { ++fixedUpdates; }
};
class FixedFromBase final : public FixedBase {
    TESSVALE_COMPONENT(FixedFromBase)
};
class StartOnly final : public Behaviour {
    TESSVALE_COMPONENT(StartOnly)
public:
    void Start() override {}
};

// Worked out at compile time from the types alone. Start is no frame callback, so StartOnly gives
// 0, while Recorder overrides Update, FixedUpdate and LateUpdate and gives all.
static_assert(component_detail::OverriddenFrameCallbacks<UpdateOnly>() == kUpdateCallback);
static_assert(component_detail::OverriddenFrameCallbacks<FixedFromBase>() == kFixedUpdateCallback);
static_assert(component_detail::OverriddenFrameCallbacks<StartOnly>() == 0u);
static_assert(component_detail::OverriddenFrameCallbacks<Recorder>() == kAllFrameCallbacks);

TEST_F(LifecycleTest, OnlyTheCallbacksATypeOverridesAreDispatchedAndNoneIsLost) {
    GameObject* o = GameObject::Create("o");
    auto* updateOnly = o->AddComponent<UpdateOnly>();
    // The object takes ownership through the unique_ptr; the returned pointer is cast back to
    // reach the counters.
    auto* undeclared = static_cast<UndeclaredSubclass*>(o->AddComponent(std::make_unique<UndeclaredSubclass>()));
    auto* fromBase = o->AddComponent<FixedFromBase>();
    auto* startOnly = o->AddComponent<StartOnly>();
    EXPECT_EQ(updateOnly->FrameCallbacks(), kUpdateCallback);
    // It inherits UpdateOnly's declaration, which knows nothing of the added FixedUpdate, so it
    // reports all callbacks rather than risk losing one.
    EXPECT_EQ(undeclared->FrameCallbacks(), kAllFrameCallbacks);
    EXPECT_EQ(startOnly->FrameCallbacks(), 0u);
    // Each frame is one fixed step long, so update and fixed counts both come to 3.
    Step(3, 0.02);
    EXPECT_EQ(updateOnly->updates, 3);
    EXPECT_EQ(undeclared->updates, 3);
    EXPECT_EQ(undeclared->fixedUpdates, 3);
    EXPECT_EQ(fromBase->fixedUpdates, 3);
    // Start must run even for a type with no frame callbacks at all.
    EXPECT_TRUE(startOnly->started());
}

// Destroys `victim` at once in its first Update.
class Remover : public Behaviour {
    TESSVALE_COMPONENT(Remover)
public:
    GameObject* victim = nullptr;
    void Update() override {
        // The pointer is cleared before the object dies, so later frames find null and do not
        // destroy it twice.
        if (victim) DestroyImmediate(std::exchange(victim, nullptr));
    }
};

TEST_F(LifecycleTest, DestroyImmediateDuringUpdateSkipsNoOtherBehaviour) {
    // Registered in the order remover, victim, after. The victim vanishes just behind the running
    // behaviour, so closing the gap at once would move "after" into a place the pass has already
    // counted.
    auto* remover = GameObject::Create("remover")->AddComponent<Remover>();
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<Counter>();
    auto* after = GameObject::Create("after")->AddComponent<Counter>();
    // Lets all three start while the remover still has no victim.
    Step();
    remover->victim = victim;
    Step();
    EXPECT_EQ(GameObject::Find("victim"), nullptr);
    // One update from each of the two frames; 1 would mean the removal made the pass skip it.
    EXPECT_EQ(after->updates, 2);
    Step();
    EXPECT_EQ(after->updates, 3);
}

}  // namespace
