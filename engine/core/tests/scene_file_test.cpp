/*
 * Loads objects from JSON entries and writes them back, checking fields, references, start-up
 * order and the log lines for bad data. InstantiateEntries builds the objects of a document, fills
 * in the fields that components expose through Reflect, resolves reference paths and then lets
 * Awake run; SerializeObject goes the other way. The small components below record what they saw
 * in Awake, which makes that order visible to the tests. The fixture has to write its asset folder
 * and register the component types before any entry is loaded.
 */
#include "engine/core/SceneFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/math/MathFormat.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDir.h"

namespace engine {
namespace {

using nlohmann::json;

// Stored in JSON as a number, so the order matters: 2 loads as Lift. Inserting a value in the
// middle would change the meaning of existing data.
enum class BladeMode { Idle, Push, Lift };

// A plain record used as an array element. The defaulted comparison lets whole vectors of wheels
// be checked at once.
struct Wheel {
    float radius = 0.5f;
    bool driven = false;
    // The strings are the JSON keys. A key missing from the data leaves its member untouched, so
    // an empty object gives a wheel with radius 0.5 that is not driven.
    void Reflect(FieldVisitor& v) {
        v("radius", radius);
        v("driven", driven);
    }
    bool operator==(const Wheel&) const = default;
};

// A target for component references; id tells several markers on one object apart.
class Marker final : public Component {
    TESSVALE_COMPONENT(Marker)

public:
    int id = 0;
    void Reflect(FieldVisitor& v) override { v("id", id); }
};

// One field of every kind the visitor supports, plus a record of what Awake saw.
class Rig final : public Component {
    TESSVALE_COMPONENT(Rig)

public:
    bool flag = false;
    // The defaults matter to the tests: a rejected value must leave them in place, and saving
    // leaves out fields that still hold them.
    int count = 3;
    float speed = 1.5f;
    std::string label = "none";
    Vector3 offset;
    Color tint = Color::White();
    BladeMode mode = BladeMode::Idle;
    Ref<GameObject> target;
    // Two references of the same type, so that one test can use a bare path and a path with a
    // component index side by side.
    Ref<Marker> partner;
    Ref<Marker> spare;
    std::vector<float> gears;
    std::vector<Wheel> wheels;
    AssetRef<Prefab> spawn;

    // Both loading and saving reach the fields through this list. A member left out of it is
    // neither read nor written, and a JSON key that is not in it is reported as unknown.
    void Reflect(FieldVisitor& v) override {
        v("flag", flag);
        v("count", count);
        v("speed", speed);
        v("label", label);
        v("offset", offset);
        v("tint", tint);
        v("mode", mode);
        v("target", target);
        v("partner", partner);
        v("spare", spare);
        v("gears", gears);
        v("wheels", wheels);
        v("spawn", spawn);
    }

    // Kept out of Reflect, so these records do not show up in saved data. The starting values of
    // -1 and the empty string mean that nothing was seen.
    int awakes = 0;
    int enables = 0;
    int countAtAwake = -1;
    std::string targetAtAwake;
    int partnerIdAtAwake = -1;
    int spareIdAtAwake = -1;
    bool spawnAtAwake = false;
    // Copies the values instead of checking them later, because a reference resolved after Awake
    // would look correct by the time the test reads it. An unset reference is recorded as -1 or as
    // an empty name.
    void Awake() override {
        ++awakes;
        countAtAwake = count;
        targetAtAwake = target ? target->name() : "";
        partnerIdAtAwake = partner ? partner->id : -1;
        spareIdAtAwake = spare ? spare->id : -1;
        spawnAtAwake = bool(spawn);
    }
    void OnEnable() override { ++enables; }
};

// Destroys another object of the same document from its Awake.
class Breaker final : public Component {
    TESSVALE_COMPONENT(Breaker)

public:
    Ref<GameObject> victim;
    void Reflect(FieldVisitor& v) override { v("victim", victim); }
    // DestroyImmediate takes effect at once, so the victim disappears while the other objects of
    // the document are still being started.
    void Awake() override { DestroyImmediate(victim.Get()); }
};

// A headless engine over a folder of the test's own, with one template in it.
class SceneFileTest : public ::testing::Test {
protected:
    SceneFileTest() {
        std::filesystem::create_directories(assets / "Resources/Props");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the engine is created on the next line.
        std::ofstream(assets / "Resources/Props/Crate.prefab.json") << R"({"name": "Crate"})";
        headless = std::make_unique<testing::HeadlessEngine>(assets.Path());
        // The types must be registered before a document names them; an unregistered "type" is
        // logged as an error and skipped.
        engine().componentRegistry().Register<Marker>();
        engine().componentRegistry().Register<Rig>();
        engine().componentRegistry().Register<Breaker>();
    }
    Engine& engine() { return headless->engine(); }

    // Members are destroyed in reverse order, so the engine goes before the log capture and the
    // folder it works on. The engine is held by pointer because it can be created only after the
    // constructor has written the asset file.
    testing::TempDir assets{"scene-file-assets"};
    testing::LogCapture log;
    std::unique_ptr<testing::HeadlessEngine> headless;
};

TEST_F(SceneFileTest, LoadsEveryFieldKindAndResolvesReferencesBeforeAwake) {
    // Dozer refers forward to its child and to a root that comes after it.
    const json entries = json::parse(R"([
      { "name": "Dozer", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
        "scale": [2, 2, 2],
        "components": [ { "type": "Rig", "flag": true, "count": 7, "speed": 2.25, "label": "blade",
                          "offset": [1, -2, 0.5], "tint": "#FF8000", "mode": 2,
                          "target": "Dozer/Blade", "partner": "Shed", "spare": "Dozer/Blade#2",
                          "gears": [1, 2.5, -3], "wheels": [ {"radius": 0.75, "driven": true}, {} ],
                          "spawn": "Props/Crate" } ],
        "children": [ { "name": "Blade",
                        "components": [ {"type": "Marker", "id": 1}, {"type": "Marker", "id": 2} ] } ] },
      { "name": "Shed", "rotation": [0, 0, 0, 1], "components": [ {"type": "Marker", "id": 5} ] }
    ])");
    // Roots come back in document order; children are reached through their parent's transform.
    const auto roots = InstantiateEntries(entries, "level.scene.json");
    ASSERT_EQ(roots.size(), 2u);
    GameObject* dozer = roots[0];
    GameObject* shed = roots[1];
    Transform* blade = dozer->transform()->Find("Blade");
    ASSERT_NE(blade, nullptr);
    Rig* rig = dozer->GetComponent<Rig>();
    ASSERT_NE(rig, nullptr);

    EXPECT_EQ(dozer->tag(), "Player");
    EXPECT_EQ(dozer->layer(), 8);
    EXPECT_EQ(dozer->transform()->localPosition(), Vector3(1, 2, 3));
    // Three numbers are read as Euler angles in degrees. The four numbers given for Shed are a
    // quaternion.
    EXPECT_EQ(dozer->transform()->localRotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(dozer->transform()->localScale(), Vector3(2, 2, 2));

    EXPECT_TRUE(rig->flag);
    EXPECT_EQ(rig->count, 7);
    EXPECT_FLOAT_EQ(rig->speed, 2.25f);
    EXPECT_EQ(rig->label, "blade");
    EXPECT_EQ(rig->offset, Vector3(1, -2, 0.5f));
    // The hex digits 80 are 128, so green is 128 / 255; without alpha digits the colour is opaque.
    EXPECT_EQ(rig->tint, Color(1, 128.0f / 255.0f, 0, 1));
    EXPECT_EQ(rig->mode, BladeMode::Lift);
    EXPECT_EQ(rig->target.Get(), blade->gameObject());
    EXPECT_EQ(rig->partner.Get(), shed->GetComponent<Marker>());  // bare path: first Marker
    // The number after # indexes the component list. Slot 0 is taken by a component that the entry
    // does not list, so #2 is the second Marker, the one with id 2.
    EXPECT_EQ(rig->spare.Get(), blade->gameObject()->components()[2].get());
    EXPECT_EQ(rig->gears, (std::vector<float>{1, 2.5f, -3}));
    // The empty object still adds an element, made of the defaults.
    EXPECT_EQ(rig->wheels, (std::vector<Wheel>{{0.75f, true}, {0.5f, false}}));
    EXPECT_EQ(rig->spawn.path(), "Props/Crate");
    // Loading the same path directly gives the same instance, so the reference shares the resource
    // and does not hold a copy.
    EXPECT_EQ(rig->spawn.Get(), engine().resources().Load<Prefab>("Props/Crate").get());
    // Without this check the comparison above would also pass if both sides were null.
    ASSERT_NE(rig->spawn.Get(), nullptr);

    // Awake ran once, after every field of the document (the later root's too) was set.
    EXPECT_EQ(rig->awakes, 1);
    EXPECT_EQ(rig->enables, 1);
    EXPECT_EQ(rig->countAtAwake, 7);
    EXPECT_EQ(rig->targetAtAwake, "Blade");
    // The id 5 belongs to Shed, which comes after Dozer in the document. Creating and starting the
    // entries one by one would leave -1 here.
    EXPECT_EQ(rig->partnerIdAtAwake, 5);
    EXPECT_EQ(rig->spareIdAtAwake, 2);
    EXPECT_TRUE(rig->spawnAtAwake);
    EXPECT_TRUE(log.Lines(LogLevel::Warn).empty());
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

// Separates two switches: an inactive object holds back Awake for itself and its children, while a
// disabled component on an active object still gets Awake but no OnEnable.
TEST_F(SceneFileTest, InactiveEntriesAwakeOnlyWhenActivated) {
    const json entries = json::parse(R"([
      { "name": "Off", "active": false, "components": [ {"type": "Rig", "count": 4} ],
        "children": [ { "name": "Kid", "components": [ {"type": "Rig", "count": 6} ] } ] },
      { "name": "Muted", "components": [ {"type": "Rig", "enabled": false} ] }
    ])");
    const auto roots = InstantiateEntries(entries, "level.scene.json");
    ASSERT_EQ(roots.size(), 2u);
    Rig* off = roots[0]->GetComponent<Rig>();
    Rig* kid = roots[0]->transform()->GetChild(0)->gameObject()->GetComponent<Rig>();
    Rig* muted = roots[1]->GetComponent<Rig>();

    EXPECT_FALSE(roots[0]->activeSelf());
    EXPECT_EQ(off->awakes, 0);
    // Kid is not marked inactive itself; its inactive parent is enough to hold it back.
    EXPECT_EQ(kid->awakes, 0);
    EXPECT_EQ(off->count, 4);     // fields are set all the same
    EXPECT_EQ(muted->awakes, 1);  // a disabled component still wakes, but is not enabled
    EXPECT_EQ(muted->enables, 0);
    EXPECT_FALSE(muted->enabled());

    // Activating the parent wakes the child as well. Awake then sees the loaded counts 4 and 6,
    // not the default 3.
    roots[0]->SetActive(true);
    EXPECT_EQ(off->awakes, 1);
    EXPECT_EQ(off->enables, 1);
    EXPECT_EQ(off->countAtAwake, 4);
    EXPECT_EQ(kid->awakes, 1);
    EXPECT_EQ(kid->countAtAwake, 6);
}

// Wrecker starts first and destroys the next root in the middle of start-up. The loader must not
// touch Wreck or its child afterwards and must still reach Bystander.
TEST_F(SceneFileTest, AnAwakeThatDestroysALaterEntryAtOnce) {
    const json entries = json::parse(R"([
      { "name": "Wrecker", "components": [ {"type": "Breaker", "victim": "Wreck"} ] },
      { "name": "Wreck", "components": [ {"type": "Rig"} ], "children": [ {"name": "Part"} ] },
      { "name": "Bystander", "components": [ {"type": "Rig"} ] }
    ])");
    const auto roots = InstantiateEntries(entries, "level.scene.json");
    // Only live roots come back; the rest of the document still starts.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "Wrecker");
    EXPECT_EQ(roots[1]->name(), "Bystander");
    // Exactly one Awake: removing the entry before it neither skips this one nor starts it twice.
    EXPECT_EQ(roots[1]->GetComponent<Rig>()->awakes, 1);
    // Neither the destroyed root nor its child can still be found by name.
    EXPECT_EQ(GameObject::Find("Wreck"), nullptr);
    EXPECT_EQ(GameObject::Find("Part"), nullptr);
}

TEST_F(SceneFileTest, BadDataIsLoggedAndDefaultsKept) {
    // A Rig on "Dozer" with one bad field; "speed": 9 shows the rest still loads.
    auto rigWith = [](const json& fields) {
        json component = {{"type", "Rig"}, {"speed", 9}};
        // update overwrites keys that already exist, so a case that passes its own "speed"
        // replaces the 9. That is why the case with "fast" expects the default 1.5.
        component.update(fields);
        // nlohmann turns a braced list into an object when every element is a pair starting with a
        // string. The explicit json::array calls keep the two lists arrays whatever they contain.
        return json::array({{{"name", "Dozer"}, {"components", json::array({component})}}});
    };
    // Builds the full expected log line. The text is compared word for word, so a change to the
    // loader's message has to be made here too.
    auto field = [](const std::string& name, const std::string& what) {
        return "doc.scene.json: field '" + name + "' of 'Rig' on 'Dozer': " + what + "; default kept";
    };
    // at(0) throws when no root came back, so a case that lost its object fails instead of reading
    // past the end.
    auto rig = [](const std::vector<GameObject*>& roots) { return roots.at(0)->GetComponent<Rig>(); };
    // One bad input with the single log line it must cause, the level of that line, and a check on
    // the objects that were still created.
    struct Case {
        const char* what;
        json entries;
        LogLevel level;
        std::string line;
        std::function<bool(const std::vector<GameObject*>&)> kept;
    };
    // Some values sit on an edge. 4294967296 is 2 to the power 32, which would become 0 if it were
    // cut to 32 bits. Dozer has two components, so "Dozer#5" is out of range, while "Dozer#1" is
    // the Rig itself and thus the wrong type for an object reference. A skipped component leaves
    // the others on the object, and a skipped entry leaves the other entries in the document.
    const std::vector<Case> cases = {
        {"int as string", rigWith({{"count", "lots"}}), LogLevel::Warn, field("count", "expected an integer"),
         [&](auto& r) { return rig(r)->count == 3 && rig(r)->speed == 9.0f; }},
        {"fractional int", rigWith({{"count", 2.5}}), LogLevel::Warn, field("count", "expected an integer"),
         [&](auto& r) { return rig(r)->count == 3; }},
        {"int out of range", rigWith({{"count", 4294967296LL}}), LogLevel::Warn, field("count", "expected an integer"),
         [&](auto& r) { return rig(r)->count == 3; }},
        {"bool as number", rigWith({{"flag", 1}}), LogLevel::Warn, field("flag", "expected a boolean"),
         [&](auto& r) { return !rig(r)->flag && rig(r)->speed == 9.0f; }},
        {"float as string", rigWith({{"speed", "fast"}}), LogLevel::Warn, field("speed", "expected a number"),
         [&](auto& r) { return rig(r)->speed == 1.5f; }},
        {"string as number", rigWith({{"label", 5}}), LogLevel::Warn, field("label", "expected a string"),
         [&](auto& r) { return rig(r)->label == "none"; }},
        {"short vector", rigWith({{"offset", {1, 2}}}), LogLevel::Warn, field("offset", "expected [x, y, z]"),
         [&](auto& r) { return rig(r)->offset == Vector3::Zero(); }},
        {"bad hex colour", rigWith({{"tint", "#GG0000"}}), LogLevel::Warn, field("tint", "expected a colour"),
         [&](auto& r) { return rig(r)->tint == Color::White(); }},
        {"array as number", rigWith({{"gears", 3}}), LogLevel::Warn, field("gears", "expected an array"),
         [&](auto& r) { return rig(r)->gears.empty(); }},
        {"bad array element", rigWith({{"gears", {1, "x"}}}), LogLevel::Warn, field("[element]", "expected a number"),
         [&](auto& r) {
             // The bad element keeps its slot with the value 0, so the array does not shrink and
             // later indices would not shift. The log names it "[element]" rather than by its
             // position.
             return rig(r)->gears == std::vector<float>{1, 0};
         }},
        {"struct element not an object", rigWith({{"wheels", {5}}}), LogLevel::Warn,
         field("[element]", "expected an object"),
         [&](auto& r) { return rig(r)->wheels == std::vector<Wheel>{Wheel{}}; }},
        {"unresolvable path", rigWith({{"target", "Dozer/Missing"}}), LogLevel::Warn,
         field("target", "no object at 'Dozer/Missing'"), [&](auto& r) { return !rig(r)->target; }},
        {"component index out of range", rigWith({{"spare", "Dozer#5"}}), LogLevel::Warn,
         field("spare", "'Dozer' has no component 5"), [&](auto& r) { return !rig(r)->spare; }},
        {"object without the component type", rigWith({{"partner", "Dozer"}}), LogLevel::Warn,
         field("partner", "'Dozer' has the wrong type"), [&](auto& r) { return !rig(r)->partner; }},
        {"component where an object is wanted", rigWith({{"target", "Dozer#1"}}), LogLevel::Warn,
         field("target", "'Dozer#1' has the wrong type"), [&](auto& r) { return !rig(r)->target; }},
        {"reference as number", rigWith({{"target", 3}}), LogLevel::Warn, field("target", "expected a reference path"),
         [&](auto& r) { return !rig(r)->target; }},
        {"asset as number", rigWith({{"spawn", 3}}), LogLevel::Warn, field("spawn", "expected a resource path"),
         [&](auto& r) { return rig(r)->spawn.path().empty() && !rig(r)->spawn; }},
        {"unknown component type",
         json::parse(R"([{"name": "Dozer", "components": [{"type": "Nope"}, {"type": "Rig", "count": 5}]}])"),
         LogLevel::Error, "doc.scene.json: unknown component type 'Nope' on 'Dozer'; skipped",
         [&](auto& r) { return r.at(0)->components().size() == 2 && rig(r)->count == 5; }},
        {"misspelt field", json::parse(R"([{"name": "Dozer", "components": [{"type": "Rig", "cuont": 5}]}])"),
         LogLevel::Warn, "doc.scene.json: 'Rig' on 'Dozer' has no field 'cuont'; ignored",
         [&](auto& r) { return rig(r)->count != 5; }},
        {"component without a type", json::parse(R"([{"name": "Dozer", "components": [{"count": 5}]}])"),
         LogLevel::Error, "doc.scene.json: a component of 'Dozer' has no \"type\"; skipped",
         [&](auto& r) { return r.at(0)->components().size() == 1; }},
        {"bad position", json::parse(R"([{"name": "Dozer", "position": [1, "a", 3]}])"), LogLevel::Warn,
         "doc.scene.json: 'position' of 'Dozer' is not [x, y, z]",
         [&](auto& r) { return r.at(0)->transform()->localPosition() == Vector3::Zero(); }},
        {"unknown layer name", json::parse(R"([{"name": "Dozer", "layer": "NoSuchLayer"}])"), LogLevel::Warn,
         "doc.scene.json: layer 'NoSuchLayer' of 'Dozer' is not defined; Default used",
         [&](auto& r) { return r.at(0)->layer() == 0; }},
        {"layer out of range", json::parse(R"([{"name": "Dozer", "layer": 40}])"), LogLevel::Warn,
         "doc.scene.json: layer 40 of 'Dozer' is out of range; Default used",
         [&](auto& r) { return r.at(0)->layer() == 0; }},
        {"name not a string", json::parse(R"([{"name": 5, "position": [1, 0, 0]}])"), LogLevel::Warn,
         "doc.scene.json: 'name' of an entry is not a string; 'GameObject' used",
         [&](auto& r) {
             // The position 1, 0, 0 is still applied, so a bad name does not stop the rest of the
             // entry from loading.
             return r.at(0)->name() == "GameObject" && r.at(0)->transform()->localPosition() == Vector3::Right();
         }},
        {"entry not an object", json::parse(R"([7, {"name": "Dozer"}])"), LogLevel::Error,
         "doc.scene.json: an object entry is not a JSON object; skipped",
         [&](auto& r) { return r.size() == 1 && r[0]->name() == "Dozer"; }},
        {"entries not an array", json::parse(R"({"name": "Dozer"})"), LogLevel::Error,
         "doc.scene.json: expected an array of objects", [&](auto& r) { return r.empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lines from the previous case would otherwise count against this one.
        log.Clear();
        std::vector<GameObject*> roots;
        // Bad data has to end in a log line, not in a JSON exception that reaches the caller.
        // roots is declared outside because the macro puts its statement in a scope of its own.
        ASSERT_NO_THROW(roots = InstantiateEntries(c.entries, "doc.scene.json"));
        // The whole log must be this one line, so a second message for the same mistake also
        // fails. The next check repeats the comparison for the expected level.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(log.Lines(c.level), std::vector<std::string>{c.line});
        EXPECT_TRUE(c.kept(roots));
        // Must come after kept, which reads these objects. Removing them stops objects named Dozer
        // from piling up from case to case.
        for (GameObject* root : roots) DestroyImmediate(root);
    }
}

TEST_F(SceneFileTest, SerializeRoundTripKeepsFieldsAndRetargetsInternalReferences) {
    // Lies outside the tree that is saved below, so no path inside that tree can name it.
    GameObject* outsider = GameObject::Create("Outsider");
    GameObject* dozer = GameObject::Create("Dozer");
    dozer->SetTag("Player");
    dozer->SetLayer(3);
    dozer->transform()->SetLocalPosition({1, 2, 3});
    dozer->transform()->SetLocalEulerAngles({0, 30, 0});
    dozer->transform()->SetLocalScale({1, 2, 1});
    GameObject* blade = GameObject::Create("Blade");
    blade->transform()->SetParent(dozer->transform(), false);
    auto* m1 = blade->AddComponent<Marker>();
    // Two components of one type on the same object, so the saved references need an index to tell
    // them apart.
    auto* m2 = blade->AddComponent<Marker>();
    m1->id = 1;
    m2->id = 2;
    // The inactive state has to survive the round trip, together with the child that is added
    // next.
    blade->SetActive(false);
    GameObject* tip = GameObject::Create("Tip");
    tip->transform()->SetParent(blade->transform(), false);
    tip->AddComponent<Rig>()->target = outsider;  // outside the saved tree: not representable

    // Every reflected field gets a value other than its default, so each of them must appear in
    // the output. A new field in Rig has to be set here as well and raises the expected size.
    Rig* rig = dozer->AddComponent<Rig>();
    rig->flag = true;
    rig->count = 9;
    rig->speed = 0.25f;
    rig->label = "saved";
    rig->offset = {1, 0, -1};
    rig->tint = {0.5f, 0.25f, 1, 0.5f};
    rig->mode = BladeMode::Push;
    rig->target = blade;
    rig->partner = m1;
    rig->spare = m2;
    rig->gears = {4, 5};
    rig->wheels = {{1.0f, true}};
    rig->spawn.Set(engine().resources().Load<Prefab>("Props/Crate"));
    // Differs from a fresh Marker only by being disabled; its id stays at the default and is
    // therefore left out of the JSON.
    dozer->AddComponent<Marker>()->SetEnabled(false);

    // Taken before the copy exists, so the same entry can later be compared with what the copy
    // serializes to.
    const json entry = SerializeObject(dozer);
    // Only what differs from a fresh instance is written.
    const json& rigJson = entry["components"][0];
    EXPECT_EQ(rigJson.size(), 14u) << rigJson.dump();  // "type" and the 13 changed fields
    EXPECT_EQ(rigJson["target"], "Dozer/Blade");
    // A component reference is saved with its index even for the first Marker, although loading
    // also accepts a bare path there. The object reference above carries no index.
    EXPECT_EQ(rigJson["partner"], "Dozer/Blade#1");
    EXPECT_EQ(rigJson["spare"], "Dozer/Blade#2");
    EXPECT_EQ(entry["components"][1], json::parse(R"({"type": "Marker", "enabled": false})"));
    const json& tipJson = entry["children"][0]["children"][0];
    // The reference to Outsider is dropped, leaving just the type, and the empty logs checked at
    // the end show that this causes no warning. Tip's untouched transform is not written either.
    EXPECT_EQ(tipJson, json::parse(R"({"name": "Tip", "components": [{"type": "Rig"}]})"));
    EXPECT_EQ(entry["children"][0]["active"], false);

    // The original Dozer is still alive, so two objects now share the name, and the paths in the
    // entry have to resolve to the new one.
    const auto roots = InstantiateEntries(json::array({entry}), "saved.scene.json");
    ASSERT_EQ(roots.size(), 1u);
    GameObject* copy = roots[0];
    ASSERT_NE(copy, dozer);
    // Saving the copy must give the same JSON again. This alone would miss a reference to the
    // original, whose path reads the same, so the pointers are compared below.
    EXPECT_EQ(SerializeObject(copy), entry);

    // References point into the copy, not at the original.
    Rig* copied = copy->GetComponent<Rig>();
    GameObject* copiedBlade = copy->transform()->Find("Blade")->gameObject();
    EXPECT_EQ(copied->target.Get(), copiedBlade);
    // Slot 0 is the component the object was created with, so the two markers sit at 1 and 2,
    // matching the #1 and #2 in the saved paths.
    EXPECT_EQ(copied->partner.Get(), copiedBlade->components()[1].get());
    EXPECT_EQ(copied->spare.Get(), copiedBlade->components()[2].get());
    EXPECT_EQ(copied->spare->id, 2);
    // The prefab is an asset and not part of the tree, so the copy shares it with the original.
    EXPECT_EQ(copied->spawn.Get(), rig->spawn.Get());
    EXPECT_EQ(copied->tint, rig->tint);
    EXPECT_EQ(copied->wheels, rig->wheels);
    EXPECT_EQ(copy->transform()->localRotation(), dozer->transform()->localRotation());
    EXPECT_FALSE(copiedBlade->activeSelf());
    // The copy's Rig sits at 1 and its disabled Marker at 2, the order in which they were added to
    // the original.
    EXPECT_FALSE(copy->components()[2]->enabled());
    EXPECT_TRUE(log.Lines(LogLevel::Warn).empty());
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

}  // namespace
}  // namespace engine
