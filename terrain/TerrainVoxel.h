#pragma once
// One voxel of the cube and tile terrains: its grid indices, whether it is dug, and whether it
// is shown. Digging switches its collider off; its renderer is shown when it is visible, or
// forced visible and not dug. The renderer follows at Start, and after it at every change made
// through Dig, Fill, SetVisible and OverrideVisibility (and field loads), so the voxel needs no
// per-frame update; code that writes the fields directly calls ApplyVisibility afterwards.

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "terrain/VoxelField.h"

class TerrainVoxel final : public engine::Behaviour {
    TESSVALE_COMPONENT(TerrainVoxel)

public:
    int x = 0;        // width index k
    int y = 0;        // depth index j (0 = top layer)
    int z = 0;        // length index i
    int myIndex = 0;  // k + W × (j + D × i)
    bool isDug = false;
    bool unDiggable = false;
    engine::Ref<engine::MeshRenderer> mainRenderer;
    bool isVisible = false;
    bool visibleOverride = false;
    // Drawn under the override although dug: a target view showing a voxel the target wants back.
    bool targetGhost = false;
    // Woken from a VoxelField, which holds its state for saves and the state hash (not a field
    // of the template).
    bool fieldBacked = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override { ApplyVisibility(); }

    void Dig();
    void Fill();
    void SetVisible(bool visible) {
        isVisible = visible && !isDug;
        Follow();
    }
    void OverrideVisibility(bool visOverride) {
        visibleOverride = visOverride;
        Follow();
    }
    void ShowAsTargetGhost(bool ghost) {
        targetGhost = ghost;
        Follow();
    }
    // Shows or hides `mainRenderer` by ShouldShow().
    void ApplyVisibility();
    // Changes the look of `mainRenderer` through a material shared by every voxel of that look.
    void SetTexture(const std::shared_ptr<engine::Texture>& newTex);
    void SetShader(engine::ShaderKind newShader);

    // The collider that digging switches (the first on the object), or null.
    engine::Collider* voxelCollider() const;
    // Whether `mainRenderer` should be drawn now.
    bool ShouldShow() const { return VoxelField::Shows(VoxelField::FlagsOf(*this)); }

private:
    // Before Start the renderer is left alone: Start sets it (a grid being built does not
    // touch every renderer for each of its flags).
    void Follow() {
        if (started()) ApplyVisibility();
    }
    mutable engine::Ref<engine::Collider> collider_;
};
