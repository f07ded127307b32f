#include "dozer/VibrateModel.h"

#include "engine/core/Random.h"

using namespace engine;

void VibrateModel::Reflect(FieldVisitor& v) {
    v("speed", speed);
    v("vibrateScale", vibrateScale);
}

void VibrateModel::Start() { originalPos = transform()->localPosition(); }

void VibrateModel::Update() {
    if (!active) return;
    if (timer < 1.0f / speed) {
        timer += Time::deltaTime();
        return;
    }
    // x, y, z drawn in this order, so a seeded run shakes the same way every time.
    const float x = Random::Range(-vibrateScale.x, vibrateScale.x);
    const float y = Random::Range(-vibrateScale.y, vibrateScale.y);
    const float z = Random::Range(-vibrateScale.z, vibrateScale.z);
    transform()->SetLocalPosition(originalPos + Vector3(x, y, z));
    timer = 0.0f;
}

void VibrateModel::Stop() {
    if (!active) return;
    active = false;
    if (started()) transform()->SetLocalPosition(originalPos);  // before Start there is no rest position yet
}
