/*
 * Sets one component field by name by acting as a loading visitor: the component's own Reflect
 * presents its declared fields, and the one whose name matches is overwritten from a Vector4
 * converted to that field's type. The caller learns from the found flag whether a write took
 * place.
 */
#include "engine/core/FieldWriter.h"

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace engine {

namespace {

// Writes one value into the reflected field called `name` of a component.
class FieldWriter final : public FieldVisitor {
public:
    FieldWriter(std::string_view name, const Vector4& value) : name_(name), value_(value) {}
    bool IsLoading() const override { return true; }
    bool found = false;

    void Visit(std::string_view n, bool& v) override {
        if (Hit(n)) v = value_.x > 0.5f;
    }
    void Visit(std::string_view n, int& v) override {
        // Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives
        // -3; the cast alone would drop the fraction.
        if (Hit(n)) v = int(std::lround(value_.x));
    }
    void Visit(std::string_view n, float& v) override {
        if (Hit(n)) v = value_.x;
    }
    void Visit(std::string_view n, double& v) override {
        if (Hit(n)) v = value_.x;
    }
    // The empty overrides never call Hit, so a matching name of one of these kinds leaves found
    // false and WriteField reports failure.
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view n, Vector2& v) override {
        if (Hit(n)) v = Vector2(value_.x, value_.y);
    }
    void Visit(std::string_view n, Vector3& v) override {
        if (Hit(n)) v = Vector3(value_.x, value_.y, value_.z);
    }
    void Visit(std::string_view n, Vector4& v) override {
        if (Hit(n)) v = value_;
    }
    void Visit(std::string_view n, Quaternion& v) override {
        if (Hit(n)) v = Quaternion::Euler(value_.x, value_.y, value_.z);
    }
    void Visit(std::string_view n, Color& v) override {
        if (Hit(n)) v = Color(value_);
    }
    void Visit(std::string_view, Vector2Int&) override {}
    void Visit(std::string_view, Vector3Int&) override {}
    void VisitRef(std::string_view, RefField&) override {}
    void VisitAsset(std::string_view, AssetField&) override {}
    void VisitStruct(std::string_view, StructField&) override {}
    void VisitArray(std::string_view, ArrayField&) override {}

private:
    // Records the match as well as testing it, so call it only where a write follows.
    bool Hit(std::string_view n) {
        if (n != name_) return false;
        found = true;
        return true;
    }
    std::string_view name_;
    Vector4 value_;
};

}  // namespace

bool WriteField(Component& component, std::string_view name, const Vector4& value) {
    FieldWriter writer(name, value);
    component.Reflect(writer);
    return writer.found;
}

}  // namespace engine
