#pragma once
// The camera's drag surface: `dragging` is true from the start of a drag on it to its end.
// On a canvas (with a touch-target Graphic) the event system's drag events drive it, so a
// finger on a stick or button in front of it never orbits. Without a Graphic, a touch that
// begins inside `screenArea` (normalised screen rectangle x, y, width, height from the
// bottom left) and not over an interface element starts a drag; lifting that finger ends it.

#include <optional>

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/math/Vector4.h"
#include "engine/ui/PointerEvents.h"

class OnDragDetector final : public engine::Behaviour,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler {
    TESSVALE_COMPONENT(OnDragDetector)
public:
    bool dragging = false;
    engine::Vector4 screenArea{0.0f, 0.0f, 1.0f, 1.0f};

    void Reflect(engine::FieldVisitor& v) override { v("screenArea", screenArea); }
    void Update() override;

    void OnBeginDrag(const engine::PointerEventData& data) override { AddFinger(data.pointerId); }
    void OnDrag(const engine::PointerEventData&) override {}
    void OnEndDrag(const engine::PointerEventData& data) override { RemoveFinger(data.pointerId); }

    // The fingers dragging on this surface, in the order they began (the camera reads only
    // these, so a finger holding a stick never turns or zooms the view).
    const std::vector<int>& fingers() const { return fingers_; }

private:
    void AddFinger(int id);
    void RemoveFinger(int id);
    std::vector<int> fingers_;

    // Whether the event system delivers this surface's drags.
    bool UsesInterfaceEvents() const;

    std::optional<int> finger_;
};
