#pragma once
// The camera's drag surface: `dragging` is true from the start of a drag on it to its end.
// The interface's drag events call OnBeginDrag / OnEndDrag; without them, a touch that
// begins inside `screenArea` (normalised screen rectangle x, y, width, height from the
// bottom left) starts a drag and lifting that finger ends it.

#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/math/Vector4.h"

class OnDragDetector final : public engine::Behaviour {
    TESSVALE_COMPONENT(OnDragDetector)
public:
    bool dragging = false;
    engine::Vector4 screenArea{0.0f, 0.0f, 1.0f, 1.0f};

    void Reflect(engine::FieldVisitor& v) override { v("screenArea", screenArea); }
    void Update() override;

    void OnBeginDrag() { dragging = true; }
    void OnDrag() {}
    void OnEndDrag() { dragging = false; }

private:
    std::optional<int> finger_;
};
