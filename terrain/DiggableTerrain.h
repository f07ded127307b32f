#pragma once
// A painted-terrain task: the blade paints its cuts into the terrain's paint canvas, and the
// grade compares the painted picture with a target picture pixel by pixel, scaled against
// the share of matching pixels at start-up.

#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"
#include "game/TaskBase.h"
#include "terrain/PaintCanvas.h"

class DiggableTerrain final : public TaskBase {
    TESSVALE_COMPONENT(DiggableTerrain)

public:
    engine::Ref<PaintCanvas> canvas;         // found on the same object at start-up
    float startingState = 0.0f;              // share of matching pixels at start-up
    float pixelCorrectnessThreshold = 0.1f;  // largest difference of r + g + b for a match
    engine::AssetRef<engine::Texture> targetTexture;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void CalculateGrade() override;
    const char* summaryKey() const override { return "TaskPaintField"; }
    int GetPixelsCorrect() const;
    int TargetPixelCount() const;
};

// Placed on painted terrains by scenes; it does nothing.
class TerrainTextureModifier final : public engine::Behaviour {
    TESSVALE_COMPONENT(TerrainTextureModifier)
};
