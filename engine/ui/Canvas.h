#pragma once
// A canvas: the root of an interface drawn over the screen. Canvases draw in sort order
// (higher on top); inside one, later siblings draw over earlier ones and children over
// their parents. A CanvasScaler on the same object sets how big a canvas unit is on screen.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas final : public Component {
    TESSVALE_COMPONENT(Canvas)
public:
    int sortOrder = 0;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

    // Screen pixels per canvas unit (from the CanvasScaler; 1 without one).
    float scaleFactor() const;
    // Canvas units per screen pixel.
    float pixelSize() const { return 1.0f / scaleFactor(); }
    // The screen's size in canvas units.
    Vector2 size() const;
    // A canvas inside another canvas is a part of the outer one.
    bool isRootCanvas() const;
    RectLayout RootLayout() const { return ScreenLayout(scaleFactor()); }

    // The whole screen (CurrentScreenSize) at `scale` pixels per unit.
    static RectLayout ScreenLayout(float scale);
    // Enabled root canvases on active objects, lowest sort order first (ties: oldest first).
    static std::vector<Canvas*> RootCanvasesInOrder();

private:
    uint64_t serial_ = 0;  // order of enabling, for ties
};

class CanvasScaler final : public Component {
    TESSVALE_COMPONENT(CanvasScaler)
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.0f;                       // ConstantPixelSize
    Vector2 referenceResolution{1920.0f, 1080.0f};  // ScaleWithScreenSize
    float matchWidthOrHeight = 0.0f;                // 0 follows the width, 1 the height

    void Reflect(FieldVisitor& v) override;
    // Pixels per canvas unit on a screen of `screen` pixels.
    float ScaleFor(Vector2 screen) const;
};

}  // namespace engine
