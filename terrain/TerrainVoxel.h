#pragma once
// One voxel of the cube and tile terrains: its grid indices, whether it is dug, and whether it
// is shown. Digging switches its collider off; every frame its renderer is shown when it is
// visible, or forced visible and not dug.

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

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

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void Dig();
    void Fill();
    void SetVisible(bool visible) { isVisible = visible && !isDug; }
    void OverrideVisibility(bool visOverride) { visibleOverride = visOverride; }
    // Changes the look of `mainRenderer` through a material shared by every voxel of that look.
    void SetTexture(const std::shared_ptr<engine::Texture>& newTex);
    void SetShader(engine::ShaderKind newShader);

    // The collider that digging switches (the first on the object), or null.
    engine::Collider* voxelCollider() const;
    // Whether `mainRenderer` should be drawn now.
    bool ShouldShow() const { return (visibleOverride && !isDug) || isVisible; }

private:
    mutable engine::Ref<engine::Collider> collider_;
};
