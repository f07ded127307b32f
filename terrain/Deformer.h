#pragma once
// An object that dents Deformable meshes near it. By default it acts whether or not it
// moves; with `_ignoreTransformed` false only on frames on which it moved, turned or scaled.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class Deformer final : public engine::Behaviour {
    TESSVALE_COMPONENT(Deformer)

public:
    float _spacing = 0.0f;
    bool _ignoreTransformed = true;
    bool _transformed = false;
    engine::Vector3 _lastPosition;
    engine::Quaternion _lastRotation;
    engine::Vector3 _lastScale;

    // Subtracted from a vertex's distance to this deformer.
    float Spacing() const { return _spacing; }
    void SetSpacing(float value) { _spacing = value; }
    bool Transformed() const { return _transformed || _ignoreTransformed; }

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    void StorePose();
};
