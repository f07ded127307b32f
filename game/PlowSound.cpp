#include "game/PlowSound.h"

#include "engine/core/Component.h"
#include "engine/core/FieldWriter.h"

using namespace engine;

void SetPlowSound(Component* plowControl, bool on) {
    if (!plowControl) return;
    WriteField(*plowControl, "playSound", Vector4(on ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f));
}
