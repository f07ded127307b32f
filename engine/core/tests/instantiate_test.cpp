/*
 * Builds copies of object trees by cloning live objects, from a Prefab, and from a JSON list whose
 * entries may name templates, then checks what each copy holds. The fixture writes its template
 * files first, starts a headless engine on that folder and registers Link, whose reflected fields
 * hold references and whose Awake records what it could already see. The tests compare references
 * by identity, to tell one moved into the copy from one that was kept, and match captured log
 * lines to pin down how bad input is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/math/MathFormat.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDir.h"

namespace engine {
namespace {

using nlohmann::json;

// References of each kind, and a record of what Awake saw.
class Link final : public Behaviour {
    TESSVALE_COMPONENT(Link)

public:
    int value = 0;
    Ref<GameObject> other;
    Ref<Link> peer;
    Ref<GameObject> outside;
    // The names given here are the keys that JSON entries use, and the fields listed are the ones
    // a clone takes over.
    void Reflect(FieldVisitor& v) override {
        v("value", value);
        v("other", other);
        v("peer", peer);
        v("outside", outside);
    }

    // Left out of Reflect, so a clone starts from these defaults and its counts tell of its own
    // callbacks alone, even if the original awoke long before.
    int awakes = 0;
    int enables = 0;
    // -1 means Awake has not run; an Awake that came before the fields were filled would leave 0
    // here instead.
    int valueAtAwake = -1;
    int peerValueAtAwake = -1;
    void Awake() override {
        ++awakes;
        valueAtAwake = value;
        // Reading through the reference shows whether the peer's fields were filled before this
        // Awake, even when the peer sits on another object. No peer gives -1.
        peerValueAtAwake = peer ? peer->value : -1;
    }
    void OnEnable() override { ++enables; }
};

// Holds a template made in memory (it has no resource path).
class Spawner final : public Behaviour {
    TESSVALE_COMPONENT(Spawner)

public:
    AssetRef<Prefab> piece;
    void Reflect(FieldVisitor& v) override { v("piece", piece); }
};

// Null in gives null out. With several Links on the object, the first one is returned.
Link* LinkOf(const GameObject* object) { return object ? object->GetComponent<Link>() : nullptr; }
// The path starts below the object, so it leaves out the object's own name, unlike the "Crate/Lid"
// references in the templates. The object must not be null.
GameObject* Child(const GameObject* object, std::string_view path) {
    Transform* t = object->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

// "Crate" holds a Link pointing at its child "Lid"; "Stack" nests a Crate with an override;
// "Loop" contains itself.
constexpr const char* kCrate = R"({
  "name": "Crate", "tag": "Prop",
  "components": [ {"type": "Link", "value": 5, "other": "Crate/Lid", "peer": "Crate/Lid"} ],
  "children": [ {"name": "Lid", "position": [0, 1, 0], "components": [ {"type": "Link", "value": 6} ]} ]
})";
// The component entry names a type the Crate already has, so it changes that Link's value from 5
// to 1 and leaves its references alone.
constexpr const char* kStack = R"({
  "name": "Stack",
  "children": [ {"prefab": "Props/Crate", "name": "Top", "position": [0, 2, 0],
                 "components": [ {"type": "Link", "value": 1} ]} ]
})";
constexpr const char* kLoop = R"({"name": "Loop", "children": [ {"prefab": "Props/Loop"} ]})";

class InstantiateTest : public ::testing::Test {
protected:
    // The template files are on disk before the engine starts on the folder, and Link is
    // registered before a test builds an entry that names it by type.
    InstantiateTest() {
        std::filesystem::create_directories(assets / "Resources/Props");
        std::ofstream(assets / "Resources/Props/Crate.prefab.json") << kCrate;
        std::ofstream(assets / "Resources/Props/Stack.prefab.json") << kStack;
        std::ofstream(assets / "Resources/Props/Loop.prefab.json") << kLoop;
        headless = std::make_unique<testing::HeadlessEngine>(assets.Path());
        engine().componentRegistry().Register<Link>();
    }
    Engine& engine() { return headless->engine(); }

    // World, and Dozer (at (3, 0, 1), yaw 45) with children Blade and an inactive Spare.
    // Dozer's Link points at Blade, at Blade's Link and at World; Blade's back at Dozer's.
    void BuildDozer() {
        world = GameObject::Create("World");
        dozer = GameObject::Create("Dozer");
        dozer->transform()->SetPosition({3, 0, 1});
        dozer->transform()->SetEulerAngles({0, 45, 0});
        blade = GameObject::Create("Blade");
        blade->transform()->SetParent(dozer->transform(), false);
        blade->transform()->SetLocalPosition({0, 0, 2});
        spare = GameObject::Create("Spare");
        spare->transform()->SetParent(dozer->transform(), false);
        // Deactivated before its Link is added, so that Link never awakes here and the clone's
        // Spare can be checked for the same.
        spare->SetActive(false);
        spare->AddComponent<Link>();
        Link* dozerLink = dozer->AddComponent<Link>();
        Link* bladeLink = blade->AddComponent<Link>();
        // Both Links awoke when they were added, with value 0 and no peer. A clone whose Awake saw
        // 7 and 2 must therefore have been filled before its callbacks ran.
        dozerLink->value = 7;
        dozerLink->other = blade;
        dozerLink->peer = bladeLink;
        dozerLink->outside = world;
        bladeLink->value = 2;
        bladeLink->peer = dozerLink;
        bladeLink->outside = world;
    }

    // Members are destroyed in reverse order, so the engine goes first and the folder it reads
    // from goes last.
    testing::TempDir assets{"instantiate-assets"};
    testing::LogCapture log;
    std::unique_ptr<testing::HeadlessEngine> headless;
    // These stay null until BuildDozer runs; tests that make their own objects do not use them.
    GameObject* world = nullptr;
    GameObject* dozer = nullptr;
    GameObject* blade = nullptr;
    GameObject* spare = nullptr;
};

TEST_F(InstantiateTest, CloneCopiesTheTreeAndRetargetsReferencesInsideIt) {
    BuildDozer();
    GameObject* clone = Instantiate(dozer);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, dozer);
    EXPECT_EQ(clone->name(), "Dozer(Clone)");
    EXPECT_EQ(clone->transform()->parent(), nullptr);
    EXPECT_EQ(clone->transform()->position(), dozer->transform()->position());
    EXPECT_EQ(clone->transform()->rotation(), dozer->transform()->rotation());
    // The inactive Spare counts as a child and is copied too.
    ASSERT_EQ(clone->transform()->childCount(), 2);
    GameObject* cloneBlade = Child(clone, "Blade");
    GameObject* cloneSpare = Child(clone, "Spare");
    ASSERT_NE(cloneBlade, nullptr);
    ASSERT_NE(cloneSpare, nullptr);
    EXPECT_NE(cloneBlade, blade);
    EXPECT_EQ(cloneBlade->transform()->localPosition(), Vector3(0, 0, 2));
    // Equal counts catch a component that was dropped as well as one added twice, such as a second
    // Transform.
    EXPECT_EQ(clone->components().size(), dozer->components().size());
    EXPECT_EQ(cloneBlade->components().size(), blade->components().size());

    Link* link = LinkOf(clone);
    Link* bladeLink = LinkOf(cloneBlade);
    EXPECT_EQ(link->value, 7);
    EXPECT_EQ(link->other.Get(), cloneBlade);
    // The two Links point at each other, so neither could be resolved if references were set while
    // the copies were still being made one by one.
    EXPECT_EQ(link->peer.Get(), bladeLink);
    EXPECT_EQ(bladeLink->peer.Get(), link);
    EXPECT_EQ(link->outside.Get(), world);  // outside the cloned tree: kept
    EXPECT_EQ(bladeLink->outside.Get(), world);
    EXPECT_EQ(LinkOf(dozer)->other.Get(), blade);  // the original is untouched
    EXPECT_EQ(LinkOf(blade)->peer.Get(), LinkOf(dozer));

    // Awake and OnEnable already ran, with every field of the clone in place.
    EXPECT_EQ(link->awakes, 1);
    EXPECT_EQ(link->enables, 1);
    EXPECT_EQ(link->valueAtAwake, 7);
    // The root's Awake already reads 2 from Blade's Link, so the whole tree is filled in before
    // the first callback.
    EXPECT_EQ(link->peerValueAtAwake, 2);
    EXPECT_EQ(bladeLink->awakes, 1);
    EXPECT_FALSE(cloneSpare->activeSelf());
    // The copy keeps Spare inactive, which holds back its Awake just as for an object made by
    // hand.
    EXPECT_EQ(LinkOf(cloneSpare)->awakes, 0);
    // Start is not part of cloning; it waits for the next frame, which the Step below runs.
    EXPECT_FALSE(link->started());
    headless->Step();
    EXPECT_TRUE(link->started());
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(InstantiateTest, ComponentReferencesSurviveAComponentDestroyedThisFrame) {
    GameObject* dozer1 = GameObject::Create("Dozer");
    // The doomed Link stands before the kept one. If it were counted when references are noted but
    // not when they are resolved, the kept Link's reference to itself would land one place off.
    Link* doomed = dozer1->AddComponent<Link>();
    Link* kept = dozer1->AddComponent<Link>();
    kept->value = 3;
    kept->peer = kept;
    Destroy(doomed);  // still listed until the end of the frame, but not copied
    GameObject* clone = Instantiate(dozer1);
    ASSERT_NE(clone, nullptr);
    // The Transform and the kept Link; a third would mean the doomed one was copied.
    ASSERT_EQ(clone->components().size(), 2u);
    Link* copy = LinkOf(clone);
    EXPECT_EQ(copy->value, 3);
    EXPECT_EQ(copy->peer.Get(), copy);
    EXPECT_TRUE(log.Lines(LogLevel::Warn).empty());
}

TEST_F(InstantiateTest, PlacementOverloadsAndComponentClone) {
    BuildDozer();
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({0, 10, 0});

    // With a parent alone, the local position is carried over: local (3, 0, 1) under a holder at
    // (0, 10, 0) ends up at (3, 10, 1) in the world.
    GameObject* local = Instantiate(dozer, holder->transform());
    EXPECT_EQ(local->transform()->parent(), holder->transform());
    EXPECT_EQ(local->transform()->localPosition(), dozer->transform()->localPosition());
    EXPECT_EQ(local->transform()->position(), Vector3(3, 10, 1));

    // Passing true keeps the world position instead, so the copy stays at (3, 0, 1) and its local
    // height becomes -10.
    GameObject* stays = Instantiate(dozer, holder->transform(), true);
    EXPECT_EQ(stays->transform()->parent(), holder->transform());
    EXPECT_EQ(stays->transform()->position(), dozer->transform()->position());

    GameObject* placed = Instantiate(dozer, Vector3(-1, 0, 0), Quaternion::Euler(0, 180, 0));
    EXPECT_EQ(placed->transform()->position(), Vector3(-1, 0, 0));
    EXPECT_EQ(placed->transform()->rotation(), Quaternion::Euler(0, 180, 0));
    // Blade's local (0, 0, 2) turned by 180 degrees about the y axis is (0, 0, -2); added to the
    // root's (-1, 0, 0) this gives (-1, 0, -2).
    EXPECT_EQ(Child(placed, "Blade")->transform()->position(), Vector3(-1, 0, -2));

    // Cloning a component clones its object; a reference to its old parent is outside the tree.
    Link* bladeLink = Instantiate(LinkOf(blade));
    ASSERT_NE(bladeLink, nullptr);
    EXPECT_NE(bladeLink, LinkOf(blade));
    EXPECT_EQ(bladeLink->gameObject()->name(), "Blade(Clone)");
    // Blade's local (0, 0, 2) is measured from a moved and turned Dozer, so copying the local
    // numbers to an object without that parent would put the clone elsewhere.
    EXPECT_EQ(bladeLink->transform()->position(), blade->transform()->position());
    EXPECT_EQ(bladeLink->peer.Get(), LinkOf(dozer));

    log.Clear();
    // The cast picks the overload for objects, which a bare nullptr would leave open.
    EXPECT_EQ(Instantiate(static_cast<const GameObject*>(nullptr)), nullptr);
    EXPECT_EQ(log.Lines(LogLevel::Error), std::vector<std::string>{"Instantiate: the original object is none"});
}

TEST_F(InstantiateTest, TemplateFromJsonMakesIndependentCopies) {
    const auto prefab = Prefab::FromJson(json::parse(kCrate), "crate template");
    // One template is built twice in the same scene, so both copies look for "Crate/Lid" while two
    // such trees exist.
    GameObject* a = Instantiate(*prefab);
    GameObject* b = Instantiate(*prefab, Vector3(5, 0, 0), Quaternion::Euler(0, 90, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name(), "Crate(Clone)");
    EXPECT_EQ(a->tag(), "Prop");
    GameObject* lidA = Child(a, "Lid");
    GameObject* lidB = Child(b, "Lid");
    ASSERT_NE(lidA, nullptr);
    ASSERT_NE(lidB, nullptr);
    // The reference is written as "Crate/Lid", yet the root is now called "Crate(Clone)". It has
    // to be resolved inside the copy being built, not by searching the scene for the name.
    EXPECT_EQ(LinkOf(a)->other.Get(), lidA);
    EXPECT_EQ(LinkOf(b)->other.Get(), lidB);
    EXPECT_EQ(LinkOf(b)->peer.Get(), LinkOf(lidB));
    // 6 is the Lid's value, so the child was filled before the root awoke.
    EXPECT_EQ(LinkOf(a)->peerValueAtAwake, 6);
    EXPECT_EQ(b->transform()->position(), Vector3(5, 0, 0));
    // The Lid's offset (0, 1, 0) lies on the axis of the 90 degree turn, so it is only moved, to
    // (5, 1, 0).
    EXPECT_EQ(lidB->transform()->position(), Vector3(5, 1, 0));
    EXPECT_EQ(prefab->root()["name"], "Crate");  // the template itself is not changed

    GameObject* holder = GameObject::Create("Holder");
    GameObject* held = Instantiate(*prefab, holder->transform());
    EXPECT_EQ(held->transform()->parent(), holder->transform());

    // The resource path leaves out the Resources folder and the ".prefab.json" ending.
    const auto loaded = engine().resources().Load<Prefab>("Props/Crate");
    ASSERT_NE(loaded, nullptr);
    GameObject* fromFile = Instantiate(*loaded);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(LinkOf(fromFile)->other.Get(), Child(fromFile, "Lid"));
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());

    // A bare number still yields a Prefab that can be dereferenced; the refusal shows as a null
    // object and one logged error.
    EXPECT_EQ(Instantiate(*Prefab::FromJson(json(5), "bad template")), nullptr);
    EXPECT_EQ(log.Lines(LogLevel::Error),
              std::vector<std::string>{"bad template: an object entry is not a JSON object; skipped"});
}

TEST_F(InstantiateTest, TemplateEntriesInAnObjectListTakeOverrides) {
    const json entries = json::parse(R"([
      { "prefab": "Props/Crate", "name": "Crate A", "position": [4, 0, 2],
        "components": [ {"type": "Link", "value": 9, "outside": "Watcher"} ],
        "children": [ {"name": "Sticker"} ] },
      { "name": "Watcher", "components": [ {"type": "Link", "other": "Crate A/Lid", "peer": "Crate A"} ] },
      { "prefab": "Props/Missing", "name": "Ghost" },
      { "prefab": "Props/Crate" }
    ])");
    // The four entries cover an override with an added child, a plain object that refers back to
    // the first, a missing template, and the same template without overrides.
    const auto roots = InstantiateEntries(entries, "yard.scene.json");
    // The missing template leaves no gap in the result, so the fourth entry is found at index 2.
    ASSERT_EQ(roots.size(), 3u);
    GameObject* crate = roots[0];
    GameObject* watcher = roots[1];
    GameObject* plain = roots[2];

    EXPECT_EQ(crate->name(), "Crate A");
    EXPECT_EQ(crate->tag(), "Prop");  // from the template
    EXPECT_EQ(crate->transform()->localPosition(), Vector3(4, 0, 2));
    ASSERT_EQ(crate->GetComponents<Link>().size(), 1u);  // overridden, not added
    Link* link = LinkOf(crate);
    EXPECT_EQ(link->value, 9);
    // The override is merged before Awake, which sees 9 and never the template's 5.
    EXPECT_EQ(link->valueAtAwake, 9);
    EXPECT_EQ(link->awakes, 1);
    EXPECT_EQ(link->other.Get(), Child(crate, "Lid"));  // the template's own reference survives the rename
    // Watcher comes after this entry in the list, so references between entries can be resolved
    // only once the later ones exist.
    EXPECT_EQ(link->outside.Get(), watcher);
    // An entry's children are added after the template's own: Lid stays at index 0 and Sticker
    // follows at 1.
    ASSERT_EQ(crate->transform()->childCount(), 2);
    EXPECT_EQ(crate->transform()->GetChild(1)->gameObject()->name(), "Sticker");
    EXPECT_EQ(Child(crate, "Lid")->transform()->localPosition(), Vector3(0, 1, 0));
    // From another entry the Lid is reached through the new name, "Crate A/Lid", while the
    // template's own "Crate/Lid" still works within it.
    EXPECT_EQ(LinkOf(watcher)->other.Get(), Child(crate, "Lid"));
    EXPECT_EQ(LinkOf(watcher)->peer.Get(), link);

    EXPECT_EQ(plain->name(), "Crate");
    EXPECT_EQ(LinkOf(plain)->value, 5);
    // The second Crate finds its own Lid, not the one under Crate A.
    EXPECT_EQ(LinkOf(plain)->other.Get(), Child(plain, "Lid"));

    const std::string missingFile = (assets / "Resources/Props/Missing.prefab.json").string();
    // One missing file gives two errors in this order: the loader names the file it looked for,
    // then the list names the entry it skipped.
    EXPECT_EQ(log.Lines(LogLevel::Error),
              (std::vector<std::string>{"Resource 'Props/Missing' not loaded: file not found (" + missingFile + ")",
                                        "yard.scene.json: template 'Props/Missing' not found; entry 'Ghost' skipped"}));
}

TEST_F(InstantiateTest, NestedTemplatesApplyOverridesInsideOutAndSelfNestingStops) {
    const auto roots = InstantiateEntries(json::parse(R"([
      { "prefab": "Props/Stack", "name": "Pile" }
    ])"),
                                          "yard.scene.json");
    ASSERT_EQ(roots.size(), 1u);
    GameObject* top = Child(roots[0], "Top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->transform()->localPosition(), Vector3(0, 2, 0));
    EXPECT_EQ(LinkOf(top)->value, 1);  // the Stack's override wins over the Crate's value
    // Top was renamed by the Stack and is itself nested, and the Crate's "Crate/Lid" still leads
    // to the Lid below it.
    EXPECT_EQ(LinkOf(top)->other.Get(), Child(top, "Lid"));
    // The outer name wins at both levels: Stack became Pile and the nested Crate became Top.
    EXPECT_EQ(GameObject::Find("Pile/Top/Lid"), Child(top, "Lid"));

    log.Clear();
    const auto loop = InstantiateEntries(json::parse(R"([{ "prefab": "Props/Loop" }])"), "yard.scene.json");
    // The outermost object is kept even though its nesting is cut off.
    ASSERT_EQ(loop.size(), 1u);
    const auto errors = log.Lines(LogLevel::Error);
    // The error is logged once where the nesting stops, not again at each level on the way back
    // out.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("template 'Props/Loop' nests too deeply"), std::string::npos) << errors[0];
}

// A template `levels` objects deep, each the only child of the one above.
std::string DeepTemplate(int levels) {
    // Each level opens an object and its children array, and a Leaf closes the chain. Two levels
    // give L, L and Leaf: three objects inside five nested brackets.
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"name": "L", "children": [)";
    text += R"({"name": "Leaf"})";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

// Counts the root as 1 and follows first children alone, so it gives the true depth just for a
// chain without branches.
int Depth(const GameObject* root) {
    int depth = 1;
    for (const Transform* t = root->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
    return depth;
}

TEST_F(InstantiateTest, DeepHierarchiesAreRefusedInsteadOfOverflowingTheStack) {
    // 30,000 levels deep on disk: refused as it is read.
    std::ofstream(assets / "Resources/Props/Deep.prefab.json") << DeepTemplate(30000);
    EXPECT_EQ(engine().resources().Load<Prefab>("Props/Deep"), nullptr);
    EXPECT_EQ(log.Count("Resource 'Props/Deep' not loaded: JSON nested deeper than 256 levels"), 1u);

    // Deeper than the object limit but readable: built down to the limit, one error.
    log.Clear();
    // 120 levels make 121 objects, past the limit of 100, while the JSON nests 241 deep, below the
    // 256 that stopped the file above.
    GameObject* built = Instantiate(*Prefab::FromJson(json::parse(DeepTemplate(120)), "deep template"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(Depth(built), kMaxHierarchyDepth);
    EXPECT_EQ(
        log.Lines(LogLevel::Error),
        std::vector<std::string>{"deep template: objects nest deeper than 100 levels; the deeper ones are skipped"});

    // A tree made in code deeper than the limit is not copied.
    log.Clear();
    GameObject* top = GameObject::Create("Top");
    Transform* at = top->transform();
    // 105 objects go below Top, which makes 106 levels.
    for (int i = 0; i < kMaxHierarchyDepth + 5; ++i) {
        GameObject* next = GameObject::Create("N");
        next->transform()->SetParent(at, false);
        at = next->transform();
    }
    // A live tree that is too deep is refused as a whole, whereas a template is built down to the
    // limit.
    EXPECT_EQ(Instantiate(top), nullptr);
    EXPECT_EQ(log.Count("'Top' nests its objects deeper than 100 levels; it cannot be written or copied"), 1u);
    // This tree has exactly 100 levels, so it tests the edge of the limit from the allowed side.
    EXPECT_NE(Instantiate(built), nullptr) << "a tree at the limit copies";
}

TEST_F(InstantiateTest, ClonesShareAssetsMadeInMemory) {
    // The fixture registers Link alone, so this test adds the other type it clones.
    engine().componentRegistry().Register<Spawner>();
    auto* spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
    spawner->piece.Set(Prefab::FromJson(json::parse(R"({"name": "Piece"})"), "piece template"));
    GameObject* clone = Instantiate(spawner->gameObject());
    ASSERT_NE(clone, nullptr);
    // Both hold the same pointer: the asset is shared and not rebuilt, although it has no path by
    // which it could be loaded again.
    EXPECT_EQ(clone->GetComponent<Spawner>()->piece.Get(), spawner->piece.Get());
    // Saved to a file, such an asset has no path to write.
    EXPECT_FALSE(SerializeObject(spawner->gameObject())["components"][0].contains("piece"));
}

}  // namespace
}  // namespace engine
