#include "game/PlowSound.h"

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

using namespace engine;

namespace {

// Writes one bool field by name through the component's declared fields.
class BoolWriter final : public FieldVisitor {
public:
    BoolWriter(std::string_view field, bool value) : field_(field), value_(value) {}
    bool IsLoading() const override { return true; }
    void Visit(std::string_view n, bool& v) override {
        if (n == field_) v = value_;
    }
    void Visit(std::string_view, int&) override {}
    void Visit(std::string_view, float&) override {}
    void Visit(std::string_view, double&) override {}
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view, Vector2&) override {}
    void Visit(std::string_view, Vector3&) override {}
    void Visit(std::string_view, Vector4&) override {}
    void Visit(std::string_view, Quaternion&) override {}
    void Visit(std::string_view, Color&) override {}
    void Visit(std::string_view, Vector2Int&) override {}
    void Visit(std::string_view, Vector3Int&) override {}
    void VisitRef(std::string_view, RefField&) override {}
    void VisitAsset(std::string_view, AssetField&) override {}
    void VisitStruct(std::string_view, StructField&) override {}
    void VisitArray(std::string_view, ArrayField&) override {}

private:
    std::string_view field_;
    bool value_;
};

}  // namespace

void SetPlowSound(Component* plowControl, bool on) {
    if (!plowControl) return;
    BoolWriter writer("playSound", on);
    plowControl->Reflect(writer);
}
