#pragma once
// The light voxel of the blade's dig fields: its place in its field and whether the blade has
// removed it. Plain data; the blade and the dig fields act on it.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class SimpleTerrainVoxel final : public engine::Component {
    TESSVALE_COMPONENT(SimpleTerrainVoxel)

public:
    int myIndex = 0;
    bool isDug = false;
    bool hideUIOnHit = false;  // digging it hides the on-screen dig instructions

    void Reflect(engine::FieldVisitor& v) override {
        v("myIndex", myIndex);
        v("isDug", isDug);
        v("hideUIOnHit", hideUIOnHit);
    }
};
