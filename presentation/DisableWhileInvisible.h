#pragma once
// Makes a faded interface group ignore input: below `alphaCutoff` opacity it neither takes
// taps nor blocks them.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"

class DisableWhileInvisible final : public engine::Behaviour {
    TESSVALE_COMPONENT(DisableWhileInvisible)
public:
    engine::Ref<engine::CanvasGroup> mCanvas;  // found at start
    float alphaCutoff = 0.9f;

    void Reflect(engine::FieldVisitor& v) override { v("alphaCutoff", alphaCutoff); }
    void Start() override { mCanvas = GetComponent<engine::CanvasGroup>(); }
    void Update() override;
};
