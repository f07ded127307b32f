/*
 * Turns JSON object entries into live game objects and back. InstantiateEntries drives a Loader in
 * two phases: Build creates the objects and queues the components' fields, then Finish indexes the
 * objects, fills in the fields and starts the lifecycles, so a reference may point to an object
 * that comes later in the document. SerializeObject goes the other way. JsonReader and JsonWriter
 * share the FieldVisitor interface, so one Reflect method per component serves both directions.
 * Instantiate on a live object joins the two: it writes the object to a document in memory and
 * builds that again.
 */
#include "engine/core/SceneFile.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reflect.h"

using nlohmann::json;

namespace engine {

namespace {

// ---- value conversion ------------------------------------------------------------

bool ReadFloats(const json& value, float* out, size_t minCount, size_t maxCount, size_t& count) {
    // The size is checked before anything is written, so `out` needs room for maxCount floats. An
    // element that is not a number can leave `out` partly filled and `count` unset.
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) return false;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return false;
        out[i] = value[i].get<float>();
    }
    count = value.size();
    return true;
}

// A whole number within int range (2.0 is accepted, 2.5 and 1e12 are not).
bool ReadInt(const json& value, int& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    // Written as a negated range test so that NaN fails too. It must precede the cast, since
    // converting a double outside int's range is undefined.
    if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max())) ||
        d != std::floor(d))
        return false;
    out = int(d);
    return true;
}

json Floats(std::initializer_list<float> values) { return json(std::vector<float>(values)); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadColor(const json& value, Color& color) {
    if (value.is_string()) {  // "#RRGGBB" or "#RRGGBBAA"
        const std::string& s = value.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // Alpha starts at 1, which is what the six-digit form keeps.
        float channels[4] = {1, 1, 1, 1};
        // "#FF8000" is read as the pairs at 1, 3 and 5: FF gives 1.0, 80 gives 128 / 255 (about
        // 0.502) and 00 gives 0. The nine-character form adds a fourth pass for alpha.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            channels[i / 2] = float(hi * 16 + lo) / 255.0f;
        }
        color = Color(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }
    // With three numbers the fourth keeps its 1, so the colour is opaque.
    float c[4] = {0, 0, 0, 1};
    size_t n = 0;
    if (!ReadFloats(value, c, 3, 4, n)) return false;
    color = Color(c[0], c[1], c[2], c[3]);
    return true;
}

bool ReadRotation(const json& value, Quaternion& rotation) {
    float f[4];
    size_t n = 0;
    if (!ReadFloats(value, f, 3, 4, n)) return false;
    // The number of elements picks the form: three are Euler angles, four are the x, y, z, w of a
    // quaternion. The quaternion is normalised because a file can hold one of another length.
    rotation = n == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion(f[0], f[1], f[2], f[3]).Normalized();
    return true;
}

// ---- loading -----------------------------------------------------------------------

// Objects created from one document, for resolving its references.
struct Scope {
    // Names the document in log messages.
    std::string source;
    const CloneAssets* assets = nullptr;                 // "&n" asset names of a clone document
    // "$n" is an index into this list, so Index must visit objects in the order in which
    // SerializeObject numbers them.
    std::vector<GameObject*> order;                      // document order
    std::unordered_map<std::string, GameObject*> paths;  // first object with each path
    struct Pending {
        Component* component;
        // Points into the document's JSON, which must stay alive and unmoved until Finish has read
        // it.
        const json* fields;
        std::string where;
    };
    std::vector<Pending> pending;

    // Adds a finished tree to both tables, a parent before its children. Call it after the tree's
    // children are built, since later ones would not be found.
    void Index(GameObject* root) {
        auto walk = [&](auto& self, Transform* t, const std::string& prefix) -> void {
            const std::string path = prefix.empty() ? t->gameObject()->name() : prefix + "/" + t->gameObject()->name();
            order.push_back(t->gameObject());
            // emplace keeps an existing entry, so of two siblings with the same name a path finds
            // the first; "$n" can still tell them apart.
            paths.emplace(path, t->gameObject());
            for (Transform* child : t->children()) self(self, child, path);
        };
        walk(walk, root->transform(), "");
    }

    // Resolves "path", "path#n", "$n", "$n#m" and "@index:generation".
    Object* Resolve(const std::string& ref, std::string& error) const {
        // An empty text is a valid reference to nothing. No error is set, and that is how the
        // caller tells it from a failed lookup, which also returns null.
        if (ref.empty()) return nullptr;
        if (ref[0] == '@') {
            ObjectHandle handle;
            const char* begin = ref.data() + 1;
            const char* end = ref.data() + ref.size();
            // "@12:3" gives index 12 and generation 3. The colon is required, and the text after
            // it must start with a number.
            auto r1 = std::from_chars(begin, end, handle.index);
            if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != ':') return error = "bad handle", nullptr;
            auto r2 = std::from_chars(r1.ptr + 1, end, handle.generation);
            if (r2.ec != std::errc()) return error = "bad handle", nullptr;
            Object* object = ObjectRegistry::Get().Resolve(handle);
            if (!object) error = "object no longer exists";
            return object;
        }
        std::string objectPart = ref;
        int componentIndex = -1;
        // The last '#' separates the component index: "Door/Lock#2" means component 2 of
        // "Door/Lock", and "A#B#1" means component 1 of "A#B". A '#' at the very start is taken as
        // part of the name.
        if (const auto hash = ref.rfind('#'); hash != std::string::npos && hash > 0) {
            objectPart = ref.substr(0, hash);
            const std::string indexText = ref.substr(hash + 1);
            auto r = std::from_chars(indexText.data(), indexText.data() + indexText.size(), componentIndex);
            if (r.ec != std::errc()) return error = "bad component index", nullptr;
        }
        GameObject* object = nullptr;
        if (!objectPart.empty() && objectPart[0] == '$') {
            size_t position = 0;
            auto r = std::from_chars(objectPart.data() + 1, objectPart.data() + objectPart.size(), position);
            // A position that cannot be read or is past the end leaves `object` null, which is
            // reported below as a missing object.
            if (r.ec == std::errc() && position < order.size()) object = order[position];
        } else if (auto it = paths.find(objectPart); it != paths.end()) {
            object = it->second;
        }
        if (!object) return error = "no object at '" + objectPart + "'", nullptr;
        // Without an index the reference means the object itself.
        if (componentIndex < 0) return object;
        if (componentIndex >= int(object->components().size()))
            return error = "'" + objectPart + "' has no component " + std::to_string(componentIndex), nullptr;
        // The index counts the object's whole component list, its Transform included, just as
        // writtenIndex does when saving.
        return object->components()[size_t(componentIndex)].get();
    }
};

// Fills a component's fields from its JSON node. The top of stack_ is the node being read, and
// structs and array elements push theirs while they are visited. A missing key keeps the field's
// present value without a message; a value of the wrong form keeps it and logs a warning.
class JsonReader final : public FieldVisitor {
public:
    // Both the node and the scope are borrowed, so they must outlive the reader.
    JsonReader(const json& node, const Scope& scope, std::string where) : scope_(scope), where_(std::move(where)) {
        stack_.push_back(&node);
    }
    bool IsLoading() const override { return true; }
    // Names the component declared at its top level (to tell which keys of the file it ignores).
    const std::set<std::string, std::less<>>& declared() const { return declared_; }

    void Visit(std::string_view name, bool& v) override {
        Read(name, v, "a boolean",
             [](const json& j, bool& o) { return j.is_boolean() ? (o = j.get<bool>(), true) : false; });
    }
    void Visit(std::string_view name, int& v) override { Read(name, v, "an integer", ReadInt); }
    void Visit(std::string_view name, float& v) override {
        Read(name, v, "a number",
             [](const json& j, float& o) { return j.is_number() ? (o = j.get<float>(), true) : false; });
    }
    void Visit(std::string_view name, double& v) override {
        Read(name, v, "a number",
             [](const json& j, double& o) { return j.is_number() ? (o = j.get<double>(), true) : false; });
    }
    void Visit(std::string_view name, std::string& v) override {
        Read(name, v, "a string",
             [](const json& j, std::string& o) { return j.is_string() ? (o = j.get<std::string>(), true) : false; });
    }
    void Visit(std::string_view name, Vector2& v) override {
        Read(name, v, "[x, y]", [](const json& j, Vector2& o) {
            float f[2];
            size_t n;
            return ReadFloats(j, f, 2, 2, n) ? (o = {f[0], f[1]}, true) : false;
        });
    }
    void Visit(std::string_view name, Vector3& v) override {
        Read(name, v, "[x, y, z]", [](const json& j, Vector3& o) {
            float f[3];
            size_t n;
            return ReadFloats(j, f, 3, 3, n) ? (o = {f[0], f[1], f[2]}, true) : false;
        });
    }
    void Visit(std::string_view name, Vector4& v) override {
        Read(name, v, "[x, y, z, w]", [](const json& j, Vector4& o) {
            float f[4];
            size_t n;
            return ReadFloats(j, f, 4, 4, n) ? (o = Vector4(f[0], f[1], f[2], f[3]), true) : false;
        });
    }
    void Visit(std::string_view name, Quaternion& v) override {
        Read(name, v, "Euler angles or a quaternion", ReadRotation);
    }
    void Visit(std::string_view name, Color& v) override { Read(name, v, "a colour", ReadColor); }
    void Visit(std::string_view name, Vector2Int& v) override {
        Read(name, v, "[x, y] integers", [](const json& j, Vector2Int& o) {
            // Stricter than a plain int field: the test looks at how the JSON number is stored, so
            // [2.0, 3] is refused here while ReadInt accepts 2.0.
            if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer()) return false;
            o = Vector2Int(j[0].get<int>(), j[1].get<int>());
            return true;
        });
    }
    void Visit(std::string_view name, Vector3Int& v) override {
        Read(name, v, "[x, y, z] integers", [](const json& j, Vector3Int& o) {
            if (!j.is_array() || j.size() != 3 || !j[0].is_number_integer() || !j[1].is_number_integer() ||
                !j[2].is_number_integer())
                return false;
            o = Vector3Int(j[0].get<int>(), j[1].get<int>(), j[2].get<int>());
            return true;
        });
    }

    void VisitRef(std::string_view name, RefField& field) override {
        const json* value = Find(name);
        if (!value) return;
        // A null clears the reference, whereas a missing key leaves it alone.
        if (value->is_null()) {
            field.Set(nullptr);
            return;
        }
        if (!value->is_string()) return Problem(name, "expected a reference path");
        std::string error;
        Object* target = scope_.Resolve(value->get<std::string>(), error);
        // The error text decides, not the pointer: null without an error is a legal empty
        // reference and goes on to Set.
        if (!error.empty()) return Problem(name, error);
        if (!field.Set(target)) Problem(name, "'" + value->get<std::string>() + "' has the wrong type");
    }
    void VisitAsset(std::string_view name, AssetField& field) override {
        const json* value = Find(name);
        if (!value) return;
        if (!value->is_string() && !value->is_null()) return Problem(name, "expected a resource path");
        const std::string text = value->is_string() ? value->get<std::string>() : std::string();
        // "&2" picks the third entry of the clone's asset list. In a document without such a list,
        // a text that starts with '&' is an ordinary path.
        if (scope_.assets && text.size() > 1 && text[0] == '&') {
            size_t index = 0;
            auto r = std::from_chars(text.data() + 1, text.data() + text.size(), index);
            if (r.ec != std::errc() || index >= scope_.assets->size())
                return Problem(name, "bad shared asset '" + text + "'");
            if (!field.SetShared((*scope_.assets)[index])) Problem(name, "shared asset has the wrong type");
            return;
        }
        // A JSON null becomes an empty path, which AssetRef resolves to no asset.
        field.Path() = text;
        field.Resolve();
    }
    void VisitStruct(std::string_view name, StructField& field) override {
        const json* value = Find(name);
        if (!value) return;
        if (!value->is_object()) return Problem(name, "expected an object");
        // Makes the struct's own object the node in which Find looks up names, until the matching
        // pop.
        stack_.push_back(value);
        field.Reflect(*this);
        stack_.pop_back();
    }
    void VisitArray(std::string_view name, ArrayField& field) override {
        const json* value = Find(name);
        if (!value) return;
        if (!value->is_array()) return Problem(name, "expected an array");
        // The array takes the file's length, so elements it had beyond that are not kept.
        field.Resize(value->size());
        for (size_t i = 0; i < value->size(); ++i) {
            // A plain element reads this node through an empty field name; an element with members
            // looks their names up in it.
            stack_.push_back(&(*value)[i]);
            field.VisitElement(i, *this);
            stack_.pop_back();
        }
    }

private:
    // An unnamed field is the current node itself (array elements).
    const json* Find(std::string_view name) const {
        const json* node = stack_.back();
        if (name.empty()) return node;
        // Depth one is the component's own level. Names inside structs and arrays are not
        // recorded, so the check for unknown keys in Finish covers top-level keys alone. The name
        // is recorded even when the file lacks the key.
        if (stack_.size() == 1) declared_.emplace(name);
        if (!node->is_object()) return nullptr;
        auto it = node->find(name);
        return it == node->end() ? nullptr : &*it;
    }
    template <class T, class F>
    void Read(std::string_view name, T& target, const char* expected, F convert) {
        const json* value = Find(name);
        if (!value) return;
        // The conversion works on a copy, so one that fails halfway cannot leave the field half
        // changed.
        T parsed = target;
        if (convert(*value, parsed))
            target = parsed;
        else
            Problem(name, std::string("expected ") + expected);
    }
    void Problem(std::string_view name, const std::string& what) {
        Log::Warn("{}: field '{}' of {}: {}; default kept", scope_.source, name.empty() ? "[element]" : name, where_,
                  what);
    }

    std::vector<const json*> stack_;
    const Scope& scope_;
    std::string where_;
    mutable std::set<std::string, std::less<>> declared_;
};

// Builds the objects of one outer document and of the templates it uses. Each document gets its
// own Scope, with the outer one at index 0. Call Build for all the roots, then Finish once; until
// then the objects exist with their fields unread and their lifecycles held back.
class Loader {
public:
    explicit Loader(std::string source) {
        scopes_.push_back(std::make_unique<Scope>());
        scopes_[0]->source = std::move(source);
    }

    // Creates the object of one entry and, recursively, its children. Returns null when the entry
    // itself is skipped; a skipped child does not affect its parent or siblings.
    GameObject* Build(const json& entry, Transform* parent, Scope& scope) {
        if (!entry.is_object()) {
            Log::Error("{}: an object entry is not a JSON object; skipped", scope.source);
            return nullptr;
        }
        // Building recurses once per level: a hostile file must not run it out of stack.
        if (buildDepth_ >= kMaxHierarchyDepth) {
            // Reported once per Loader, since a deep file could otherwise log a line for each
            // entry beyond the limit.
            if (!reportedTooDeep_)
                Log::Error("{}: objects nest deeper than {} levels; the deeper ones are skipped", scope.source,
                           kMaxHierarchyDepth);
            reportedTooDeep_ = true;
            return nullptr;
        }
        // Restores the depth on whichever return leaves the method, the early one for a failed
        // template included.
        struct Deeper {
            int& depth;
            explicit Deeper(int& d) : depth(++d) {}
            ~Deeper() { --depth; }
        } deeper(buildDepth_);
        GameObject* object = nullptr;
        if (auto prefab = entry.find("prefab"); prefab != entry.end()) {
            // The template's own header, components and children are already in place when this
            // returns. What the entry says is applied on top below, and its children join those of
            // the template.
            object = BuildPrefabInstance(entry, *prefab, parent, scope);
            if (!object) return nullptr;
        } else {
            object = Engine::Current().CreateGameObject("GameObject");  // named by ApplyHeader
            // Keeps Awake from running on an object whose fields are still unread; Finish releases
            // it with StartLifecycle. A template's root was held in the same way by its own Build
            // call.
            SceneLoaderAccess::HoldLifecycle(object);
            if (parent) object->transform()->SetParent(parent, false);
        }
        // The header goes first because the messages about components and children, and the text
        // queued with the fields, use the object's name.
        ApplyHeader(entry, object, scope);
        ApplyComponents(entry, object, scope);
        if (auto children = entry.find("children"); children != entry.end()) {
            if (!children->is_array())
                Log::Error("{}: 'children' of '{}' is not an array; skipped", scope.source, object->name());
            else
                for (const json& child : *children) Build(child, object->transform(), scope);
        }
        created_.push_back(object);
        return object;
    }

    // Fields (references resolved inside each document), then Awake/OnEnable in order.
    void Finish(const std::vector<GameObject*>& roots) {
        // Indexing waits until all roots are built, so that a field of the first root can refer to
        // an object under the last.
        for (GameObject* root : roots) scopes_[0]->Index(root);
        // Walks backwards because a template's scope is added after the scope that uses it. The
        // template's own fields are thus read first, and the overrides of the entry that uses it
        // come after them and win.
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            for (auto& pending : (*it)->pending) {
                JsonReader reader(*pending.fields, **it, pending.where);
                // Reads the queued fields into the component; references resolve within the
                // document the fields came from.
                pending.component->Reflect(reader);
                // A key the component does not declare is most likely a typo: say so.
                for (const auto& [key, value] : pending.fields->items())
                    if (key != "type" && key != "enabled" && !reader.declared().contains(key))
                        Log::Warn("{}: {} has no field '{}'; ignored", (*it)->source, pending.where, key);
            }
        }
        // Held as Refs: an Awake may destroy objects of the document at once.
        std::vector<Ref<GameObject>> order;
        for (GameObject* root : roots)
            ForEachInHierarchy(root->transform(), true, [&](GameObject* o) { order.emplace_back(o); });
        // A separate pass after all fields are read, so that an Awake can rely on the fields of
        // the other objects in the document.
        for (const Ref<GameObject>& ref : order) {
            GameObject* object = ref.Get();
            // An earlier object's Awake may have destroyed this one, so it is checked just before
            // it starts.
            if (object && !object->IsDestroyed()) SceneLoaderAccess::StartLifecycle(object);
        }
    }

    Scope& outer() { return *scopes_[0]; }

private:
    GameObject* BuildPrefabInstance(const json& entry, const json& prefabName, Transform* parent, Scope& scope) {
        if (!prefabName.is_string()) {
            Log::Error("{}: 'prefab' of an entry is not a resource path; skipped", scope.source);
            return nullptr;
        }
        const std::string path = prefabName.get<std::string>();
        // Sixteen templates may be open inside one another; the seventeenth is refused. Without a
        // limit, a template that names itself would recurse for as long as the object depth
        // allows. Both ways out must lower the count again.
        if (++depth_ > 16) {
            Log::Error("{}: template '{}' nests too deeply (a template that contains itself?); skipped", scope.source,
                       path);
            --depth_;
            return nullptr;
        }
        // The queued fields point into this template's JSON. It outlives this local pointer
        // because the Resources cache holds the template as well.
        auto prefab = Engine::Current().resources().Load<Prefab>(path);
        GameObject* root = nullptr;
        if (!prefab) {
            const auto name = entry.find("name");
            Log::Error("{}: template '{}' not found; entry '{}' skipped", scope.source, path,
                       name != entry.end() && name->is_string() ? name->get<std::string>() : path);
        } else {
            // A scope of its own lets the template's references resolve among its own objects,
            // whatever names the outer document uses. References to existing scopes survive the
            // growth of the vector, since it stores pointers.
            scopes_.push_back(std::make_unique<Scope>());
            Scope& nested = *scopes_.back();
            nested.source = prefab->source();
            root = Build(prefab->root(), parent, nested);
            // Indexed before the caller applies its overrides, so the template's paths use the
            // template's own names: renaming an instance does not break references inside it.
            if (root) nested.Index(root);
        }
        --depth_;
        return root;
    }

    // Applies the keys that are present and leaves the rest alone, so an object from a template
    // keeps the template's values for whatever the entry does not mention. A value of the wrong
    // form does not stop the later keys.
    void ApplyHeader(const json& entry, GameObject* object, Scope& scope) {
        if (auto v = entry.find("name"); v != entry.end()) {
            if (v->is_string())
                object->SetName(v->get<std::string>());
            else
                Log::Warn("{}: 'name' of an entry is not a string; '{}' used", scope.source, object->name());
        }
        if (auto v = entry.find("tag"); v != entry.end() && v->is_string()) object->SetTag(v->get<std::string>());
        if (auto v = entry.find("layer"); v != entry.end()) {
            if (v->is_number_integer()) {
                int number = 0;
                // ReadInt refuses integers that do not fit an int, so a huge number is reported as
                // out of range and not cut down to some valid layer.
                if (ReadInt(*v, number) && number >= 0 && number < Layers::kCount)
                    object->SetLayer(number);
                else
                    Log::Warn("{}: layer {} of '{}' is out of range; Default used", scope.source, v->dump(),
                              object->name());
            } else if (v->is_string()) {
                // A negative result means that no layer has this name.
                const int layer = Layers::NameToLayer(v->get<std::string>());
                if (layer < 0)
                    Log::Warn("{}: layer '{}' of '{}' is not defined; Default used", scope.source,
                              v->get<std::string>(), object->name());
                else
                    object->SetLayer(layer);
            }
        }
        Transform* t = object->transform();
        float f[3];
        size_t n = 0;
        if (auto v = entry.find("position"); v != entry.end()) {
            if (ReadFloats(*v, f, 3, 3, n))
                t->SetLocalPosition({f[0], f[1], f[2]});
            else
                Log::Warn("{}: 'position' of '{}' is not [x, y, z]", scope.source, object->name());
        }
        if (auto v = entry.find("rotation"); v != entry.end()) {
            Quaternion q;
            if (ReadRotation(*v, q))
                t->SetLocalRotation(q);
            else
                Log::Warn("{}: 'rotation' of '{}' is not Euler angles or a quaternion", scope.source, object->name());
        }
        if (auto v = entry.find("scale"); v != entry.end()) {
            if (ReadFloats(*v, f, 3, 3, n))
                t->SetLocalScale({f[0], f[1], f[2]});
            else
                Log::Warn("{}: 'scale' of '{}' is not [x, y, z]", scope.source, object->name());
        }
        if (auto v = entry.find("active"); v != entry.end() && v->is_boolean()) object->SetActive(v->get<bool>());
    }

    void ApplyComponents(const json& entry, GameObject* object, Scope& scope) {
        auto list = entry.find("components");
        if (list == entry.end()) return;
        if (!list->is_array()) {
            Log::Error("{}: 'components' of '{}' is not an array; skipped", scope.source, object->name());
            return;
        }
        for (const json& item : *list) {
            if (!item.is_object() || !item.contains("type") || !item["type"].is_string()) {
                Log::Error("{}: a component of '{}' has no \"type\"; skipped", scope.source, object->name());
                continue;
            }
            const std::string type = item["type"].get<std::string>();
            Component* component = nullptr;
            // The first component of the type is taken, so two items of one type in such an entry
            // both go to that component. An entry without "prefab" adds a new component per item.
            if (entry.contains("prefab")) {  // override the template's own component of that type
                for (const auto& c : object->components())
                    if (type == c->TypeName()) {
                        component = c.get();
                        break;
                    }
            }
            if (!component) {
                auto created = Engine::Current().componentRegistry().Create(type);
                if (!created) {
                    // Just this item is dropped; the remaining components of the entry are still
                    // added.
                    Log::Error("{}: unknown component type '{}' on '{}'; skipped", scope.source, type, object->name());
                    continue;
                }
                component = object->AddComponent(std::move(created));
            }
            if (auto enabled = item.find("enabled"); enabled != item.end() && enabled->is_boolean())
                SceneLoaderAccess::SetEnabledSilently(component, enabled->get<bool>());
            // Fields are queued and not read here, because they may refer to objects that do not
            // exist yet. The item is kept by address, which is why the document must not change
            // before Finish.
            scope.pending.push_back({component, &item, "'" + type + "' on '" + object->name() + "'"});
        }
    }

    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<GameObject*> created_;
    // Templates being expanded, counted apart from the objects in buildDepth_.
    int depth_ = 0;
    int buildDepth_ = 0;  // objects being built, outermost first
    bool reportedTooDeep_ = false;
};

// ---- saving ------------------------------------------------------------------------

class JsonWriter final : public FieldVisitor {
public:
    using RefEncoder = std::function<json(Object*)>;
    // Writes into `out`, which is borrowed and must outlive the writer. `encode` turns a
    // referenced object into JSON. With `assets` given, held assets are collected there and
    // written by index; without it they are written as paths.
    JsonWriter(json& out, RefEncoder encode, CloneAssets* assets = nullptr)
        : encode_(std::move(encode)), assets_(assets) {
        stack_.push_back(&out);
    }
    bool IsLoading() const override { return false; }

    void Visit(std::string_view n, bool& v) override { Put(n, v); }
    void Visit(std::string_view n, int& v) override { Put(n, v); }
    void Visit(std::string_view n, float& v) override { Put(n, v); }
    void Visit(std::string_view n, double& v) override { Put(n, v); }
    void Visit(std::string_view n, std::string& v) override { Put(n, v); }
    void Visit(std::string_view n, Vector2& v) override { Put(n, Floats({v.x, v.y})); }
    void Visit(std::string_view n, Vector3& v) override { Put(n, Floats({v.x, v.y, v.z})); }
    void Visit(std::string_view n, Vector4& v) override { Put(n, Floats({v.x, v.y, v.z, v.w})); }
    void Visit(std::string_view n, Quaternion& v) override { Put(n, Floats({v.x, v.y, v.z, v.w})); }
    void Visit(std::string_view n, Color& v) override { Put(n, Floats({v.r, v.g, v.b, v.a})); }
    void Visit(std::string_view n, Vector2Int& v) override { Put(n, json::array({v.x, v.y})); }
    void Visit(std::string_view n, Vector3Int& v) override { Put(n, json::array({v.x, v.y, v.z})); }
    void VisitRef(std::string_view n, RefField& f) override { Put(n, encode_(f.Get())); }
    void VisitAsset(std::string_view n, AssetField& f) override {
        // The asset pointer itself goes into the list, and the text names its place: the third
        // asset becomes "&2". The copy therefore shares the asset with the original and does not
        // load it by path. A field that holds no asset falls back on its path.
        if (auto shared = f.Shared(); assets_ && shared) {
            assets_->push_back(std::move(shared));
            Put(n, "&" + std::to_string(assets_->size() - 1));
        } else {
            Put(n, f.Path());
        }
    }
    void VisitStruct(std::string_view n, StructField& f) override {
        // Filled in a local value and stored after the pop, because Put writes into whatever node
        // is on top of the stack.
        json value = json::object();
        stack_.push_back(&value);
        f.Reflect(*this);
        stack_.pop_back();
        Put(n, std::move(value));
    }
    void VisitArray(std::string_view n, ArrayField& f) override {
        json value = json::array();
        for (size_t i = 0; i < f.Size(); ++i) {
            // Starts as null: an unnamed Put replaces it with a plain value, while a named one
            // turns it into an object.
            json element;
            stack_.push_back(&element);
            f.VisitElement(i, *this);
            stack_.pop_back();
            value.push_back(std::move(element));
        }
        Put(n, std::move(value));
    }

private:
    void Put(std::string_view name, json value) {
        json& node = *stack_.back();
        // The counterpart of JsonReader::Find, where an empty name also means the current node
        // itself.
        if (name.empty())
            node = std::move(value);
        else
            node[std::string(name)] = std::move(value);
    }
    std::vector<json*> stack_;
    RefEncoder encode_;
    CloneAssets* assets_;
};

json Vector3Json(const Vector3& v) { return Floats({v.x, v.y, v.z}); }

}  // namespace

// Creates the objects of all entries under `parent`, then fills in their fields and starts them.
// Entries that cannot be built are left out of the result, as are roots destroyed while the others
// were starting. `entries` and `assets` are used by address and must live until this returns.
std::vector<GameObject*> InstantiateEntries(const json& entries, const std::string& source, Transform* parent,
                                            const CloneAssets* assets) {
    Loader loader(source);
    // Set on the outer scope alone, so templates used by the document still read their assets by
    // path.
    loader.outer().assets = assets;
    std::vector<GameObject*> roots;
    if (!entries.is_array()) {
        Log::Error("{}: expected an array of objects", source);
        return roots;
    }
    for (const json& entry : entries)
        if (GameObject* root = loader.Build(entry, parent, loader.outer())) roots.push_back(root);
    // Finish runs lifecycle code that may destroy a root, so the raw pointers cannot be trusted
    // afterwards. The Refs tell which ones are still there.
    std::vector<Ref<GameObject>> live(roots.begin(), roots.end());
    loader.Finish(roots);
    roots.clear();
    for (const Ref<GameObject>& root : live)
        if (root) roots.push_back(root.Get());
    return roots;
}

namespace {
// Iterative: it guards the recursive walks of SerializeObject.
int HierarchyDepth(const Transform* root) {
    int deepest = 0;
    // The root counts as level 1, so a tree of exactly kMaxHierarchyDepth levels passes here, and
    // Build accepts it again.
    std::vector<std::pair<const Transform*, int>> stack{{root, 1}};
    while (!stack.empty()) {
        const auto [t, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        // Past the limit the exact depth no longer matters, so the result is then merely some
        // value above the limit.
        if (deepest > kMaxHierarchyDepth) break;
        for (Transform* child : t->children()) stack.emplace_back(child, depth + 1);
    }
    return deepest;
}
}  // namespace

// Writes a tree as one object entry, for a file or for an immediate copy. A clone names objects by
// position, can refer to live objects outside the tree, and collects its assets in `assets`. A
// file uses paths, and a reference that leaves the tree becomes null. Returns a JSON null when the
// tree is too deep.
json SerializeObject(const GameObject* root, bool forClone, CloneAssets* assets) {
    if (HierarchyDepth(root->transform()) > kMaxHierarchyDepth) {
        Log::Error("'{}' nests its objects deeper than {} levels; it cannot be written or copied", root->name(),
                   kMaxHierarchyDepth);
        return nullptr;
    }
    // Document positions (clones) or paths (files) of the objects in the tree.
    std::unordered_map<const GameObject*, std::string> names;
    size_t position = 0;
    auto walk = [&](auto& self, Transform* t, const std::string& prefix) -> void {
        const std::string path = prefix.empty() ? t->gameObject()->name() : prefix + "/" + t->gameObject()->name();
        // Numbers the tree in the order of Scope::Index, parent first: the root is "$0" and its
        // first child "$1". Both walks must change together, or the references of a clone would
        // reach the wrong objects.
        names[t->gameObject()] = forClone ? "$" + std::to_string(position) : path;
        ++position;
        for (Transform* child : t->children()) self(self, child, path);
    };
    walk(walk, root->transform(), "");

    // A component's index among those written (components being destroyed are left out).
    auto writtenIndex = [](const GameObject* owner, const Component* component) {
        int index = 0;
        for (const auto& c : owner->components()) {
            // With the components Transform, A (being destroyed) and B, B gets index 1, because A
            // will not be in the written list. A component that is itself being destroyed gets -1,
            // which is encoded as null.
            if (c.get() == component) return component->IsDestroyed() ? -1 : index;
            if (!c->IsDestroyed()) ++index;
        }
        return -1;
    };
    auto encode = [&](Object* target) -> json {
        if (!target) return nullptr;
        const GameObject* owner = dynamic_cast<GameObject*>(target);
        const Component* component = dynamic_cast<Component*>(target);
        // A component is looked up through the object that owns it, and its index is added to that
        // object's name.
        if (component) owner = component->gameObject();
        // A target inside the tree is written by its name there, so the copy refers to its own
        // counterpart and not to the original.
        if (auto it = names.find(owner); it != names.end()) {
            if (!component) return it->second;
            const int index = writtenIndex(owner, component);
            if (index < 0) return nullptr;
            return it->second + "#" + std::to_string(index);
        }
        if (forClone) {
            // A target outside the tree is written as a live handle, such as "@12:3", so the copy
            // shares it with the original.
            const ObjectHandle h = target->Handle();
            return "@" + std::to_string(h.index) + ":" + std::to_string(h.generation);
        }
        return nullptr;  // outside the saved tree: not representable in a file
    };

    auto write = [&](auto& self, const GameObject* object) -> json {
        json entry = json::object();
        entry["name"] = object->name();
        if (object->tag() != "Untagged") entry["tag"] = object->tag();
        if (object->layer() != 0) entry["layer"] = object->layer();
        if (!object->activeSelf()) entry["active"] = false;
        const Transform* t = object->transform();
        if (t->localPosition() != Vector3::Zero() || forClone) entry["position"] = Vector3Json(t->localPosition());
        const Quaternion r = t->localRotation();
        // Compared exactly, so a rotation that is merely close to identity is still written and
        // not lost.
        if (!Quaternion::ExactlyEqual(r, Quaternion::Identity())) entry["rotation"] = Floats({r.x, r.y, r.z, r.w});
        if (t->localScale() != Vector3::One() || forClone) entry["scale"] = Vector3Json(t->localScale());
        json components = json::array();
        for (const auto& c : object->components()) {
            // The Transform is written as the entry's position, rotation and scale and not as a
            // component, yet it still counts in the indexes of references.
            if (c.get() == t || c->IsDestroyed()) continue;
            json fields = json::object();
            JsonWriter writer(fields, encode, forClone ? assets : nullptr);
            c->Reflect(writer);
            // Leave out what a fresh instance already has.
            if (auto fresh = Engine::Current().componentRegistry().CreateDefault(c->TypeName())) {
                json defaults = json::object();
                // Has no asset list, so the default's assets are written as paths. A clone's held
                // asset, written as "&n", is compared with such a path.
                JsonWriter defaultWriter(defaults, encode);
                fresh->Reflect(defaultWriter);
                // Whole top-level values are compared: a struct or array that differs in one
                // member is written in full.
                for (auto it = defaults.begin(); it != defaults.end(); ++it)
                    if (fields.contains(it.key()) && fields[it.key()] == it.value()) fields.erase(it.key());
            }
            json item = json::object();
            item["type"] = c->TypeName();
            if (!c->enabled()) item["enabled"] = false;
            // Merged last, so a component must not declare a field called "type" or "enabled": it
            // would overwrite the key set above.
            item.update(fields);
            components.push_back(std::move(item));
        }
        if (!components.empty()) entry["components"] = std::move(components);
        if (t->childCount() > 0) {
            json children = json::array();
            // Children are written in their own order, which keeps the positions given out by the
            // walk valid after loading.
            for (Transform* child : t->children()) children.push_back(self(self, child->gameObject()));
            entry["children"] = std::move(children);
        }
        return entry;
    };
    return write(write, root);
}

json ParseSceneDocument(const std::string& text, std::string& error) {
    json document = ParseJson(text, &error);
    // Callers tell failure by the JSON null; a document with an empty "objects" array succeeds and
    // returns that array.
    if (document.is_discarded()) return nullptr;
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
        error = "no \"objects\" array";
        return nullptr;
    }
    return document["objects"];
}

// ---- templates and cloning -------------------------------------------------------------

// The bytes by value, as every asset decoder takes them (Resources.h): callers move them in.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
std::shared_ptr<Prefab> Prefab::Decode(std::string bytes, const std::string& file, std::string& error) {
    json root = ParseJson(bytes, &error);
    if (root.is_discarded()) return nullptr;
    // Both forms are accepted: a document whose "objects" array holds exactly one entry, or the
    // bare entry itself.
    if (root.is_object() && root.contains("objects")) {  // a scene-style file with one root
        if (!root["objects"].is_array() || root["objects"].size() != 1) {
            error = "a template holds exactly one root object";
            return nullptr;
        }
        // The assignment takes its argument by value, so the entry is copied out before the
        // document that contains it is released.
        root = root["objects"][0];
    }
    if (!root.is_object()) {
        error = "a template is one object entry";
        return nullptr;
    }
    return FromJson(std::move(root), file);
}

// Does not check `root`. Decode has made sure that it is one object entry, and other callers must
// do the same.
std::shared_ptr<Prefab> Prefab::FromJson(json root, std::string source) {
    auto prefab = std::make_shared<Prefab>();
    prefab->root_ = std::move(root);
    prefab->source_ = std::move(source);
    return prefab;
}

namespace {
GameObject* InstantiateOne(const json& entry, const std::string& source, Transform* parent,
                           const CloneAssets* assets = nullptr) {
    // Wraps the entry in an array of one. The result is empty when the entry was skipped or the
    // new object was destroyed while starting.
    const auto roots = InstantiateEntries(json::array({entry}), source, parent, assets);
    if (roots.empty()) return nullptr;
    // Renamed after the lifecycle has started, so the object's Awake still sees the name without
    // "(Clone)".
    roots[0]->SetName(roots[0]->name() + "(Clone)");
    return roots[0];
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) {
        Log::Error("Instantiate: the original object is none");
        return nullptr;
    }
    // The loader refers to this list by address, so it has to live until InstantiateOne returns.
    CloneAssets assets;
    const json document = SerializeObject(original, true, &assets);
    if (document.is_null()) return nullptr;  // logged
    GameObject* clone = InstantiateOne(document, "clone of '" + original->name() + "'", parent, &assets);
    // The document holds the local pose, so a copy under another parent would land elsewhere. For
    // an original at local (1, 0, 0) under an unrotated, unscaled parent at (5, 0, 0), a copy
    // without a parent is moved from (1, 0, 0) to (6, 0, 0). With a parent and worldPositionStays
    // false, the local pose is kept.
    if (clone && (!parent || worldPositionStays))
        clone->transform()->SetPositionAndRotation(original->transform()->position(),
                                                   original->transform()->rotation());
    return clone;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    GameObject* clone = Instantiate(original, parent, false);
    // The given pose is in world space and is set after the copy's lifecycle has started, so an
    // Awake still sees the copied pose.
    if (clone) clone->transform()->SetPositionAndRotation(position, rotation);
    return clone;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    // Passes no asset list, so the template's assets are loaded by path and shared through the
    // cache.
    return InstantiateOne(prefab.root(), prefab.source(), parent);
}

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    GameObject* clone = Instantiate(prefab, parent);
    // The same order holds for a template: its Awake runs with the template's own pose, and the
    // given world pose comes after it.
    if (clone) clone->transform()->SetPositionAndRotation(position, rotation);
    return clone;
}

}  // namespace engine
