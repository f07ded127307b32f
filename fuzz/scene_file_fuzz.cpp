// The scene and template reader: any text is refused with a reason or built into objects
// (with problems logged), and the built objects can be written and cloned again.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneFile.h"
#include "fuzz/FuzzSupport.h"

using namespace engine;

namespace {

// A nested record with its own Reflect. EveryField holds it both alone and in a vector, so one
// type covers an object within an object and a list of objects.
struct Inner {
    int count = 0;
    std::string label;
    std::vector<float> weights;
    void Reflect(FieldVisitor& v) {
        v("count", count);
        v("label", label);
        v("weights", weights);
    }
};

// A field of every kind a scene can set.
class EveryField final : public Behaviour {
    TESSVALE_COMPONENT(EveryField)
public:
    bool flag = false;
    int number = 0;
    float amount = 0.0f;
    double precise = 0.0;
    std::string text;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion rotation = Quaternion::Identity();
    Color colour;
    Vector2Int cell;
    Vector3Int voxel;
    Ref<GameObject> other;
    Ref<EveryField> peer;
    AssetRef<Prefab> piece;
    std::vector<int> numbers;
    std::vector<bool> flags;
    std::vector<Vector3> points;
    std::vector<Inner> inners;
    std::vector<Ref<GameObject>> others;
    Inner inner;
    // The quoted names are the keys an input uses to reach these fields; a field left out here
    // would not be visited at all.
    void Reflect(FieldVisitor& v) override {
        v("flag", flag);
        v("number", number);
        v("amount", amount);
        v("precise", precise);
        v("text", text);
        v("v2", v2);
        v("v3", v3);
        v("v4", v4);
        v("rotation", rotation);
        v("colour", colour);
        v("cell", cell);
        v("voxel", voxel);
        v("other", other);
        v("peer", peer);
        v("piece", piece);
        v("numbers", numbers);
        v("flags", flags);
        v("points", points);
        v("inners", inners);
        v("others", others);
        v("inner", inner);
    }
};

// Built on the first input and kept for the process, so all inputs share one engine and each must
// clean up after itself. The log is silenced before the engine exists.
Engine& TheEngine() {
    static std::unique_ptr<Engine> engine = [] {
        fuzz::QuietLog();
        EngineOptions options;
        options.assetsPath = fuzz::ScratchFolder();
        auto made = std::make_unique<Engine>(options);
        made->SetClock(std::make_unique<FixedClock>(1.0 / 60.0));
        made->componentRegistry().Register<EveryField>();
        return made;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& engine = TheEngine();
    const std::string text(fuzz::Text(data, size));
    std::string error;
    // As a scene file and as a template file.
    const nlohmann::json objects = ParseSceneDocument(text, error);
    std::vector<GameObject*> roots;
    if (!objects.is_null()) roots = InstantiateEntries(objects, "fuzz scene");
    // The same text is tried again as a template, whatever the first reading gave, so one input
    // can leave roots from both.
    if (auto prefab = Prefab::Decode(text, "fuzz template", error)) {
        if (GameObject* made = Instantiate(*prefab)) roots.push_back(made);
    }
    for (GameObject* root : roots) {
        // Entries may be null or already destroyed, and neither may be written or cloned. The
        // written form is dropped: the call only has to come through.
        if (!root || root->IsDestroyed()) continue;
        (void)SerializeObject(root);
        // The clone goes first, while the root it was copied from is still there; a null clone is
        // accepted.
        if (GameObject* clone = Instantiate(root)) engine.Destroy(clone);
        engine.Destroy(root);
    }
    // Destroy takes effect during a frame, so this one clears the roots and clones. The sweep
    // after it catches objects that never were in roots, such as ones made while the frame ran,
    // and needs a second frame of its own.
    engine.RunFrame(1.0 / 60.0);
    // Nothing of this input may outlive it.
    for (const auto& object : engine.objects()) engine.Destroy(object.get());
    engine.RunFrame(1.0 / 60.0);
    return 0;
}
