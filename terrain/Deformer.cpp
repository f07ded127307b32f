#include "terrain/Deformer.h"

using namespace engine;

void Deformer::Reflect(FieldVisitor& v) {
    v("_spacing", _spacing);
    v("_ignoreTransformed", _ignoreTransformed);
}

// The pose at start counts as "not moved", so a deformer placed once does not move on frame one.
void Deformer::Start() { StorePose(); }

void Deformer::Update() {
    const Transform* t = transform();
    _transformed = t->position() != _lastPosition || t->rotation() != _lastRotation || t->lossyScale() != _lastScale;
    StorePose();
}

void Deformer::StorePose() {
    const Transform* t = transform();
    _lastPosition = t->position();
    _lastRotation = t->rotation();
    _lastScale = t->lossyScale();
}
