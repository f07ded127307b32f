#pragma once
// The sponsor-ad slots that show a picture in place: on a 3D object of the scenery, in the
// interface, or nowhere (a slot whose content only the ad popup shows).

#include <utility>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "overlay/DynamicAd.h"

namespace Orvane::Kestrava {

// The main picture on a mesh renderer's material (the renderer on the slot's object, found at
// start); a tap on the object (a finger lifted where it went down, on the object's collider and
// over no interface element) opens the ad popup.
class ExampleOfRendererBasedAd final : public DynamicAd {
    TESSVALE_COMPONENT(ExampleOfRendererBasedAd)
public:
    engine::Ref<engine::MeshRenderer> renderer;

    void Start() override;
    void Update() override;
    void SetToDefaults() override { DynamicAd::SetToDefaults(); }
    void SetMainTexture(std::shared_ptr<engine::Texture> texture) override;
    void OnTap();

private:
    bool HitsThis(engine::Vector2 screenPoint) const;
    std::vector<std::pair<int, engine::Vector2>> pressed_;  // fingers that went down on the object
};

// The main picture in a UI image (the slot's own, unless set); its button opens the ad popup.
class InterfaceDynamicAd final : public DynamicAd {
    TESSVALE_COMPONENT(InterfaceDynamicAd)
public:
    engine::Ref<engine::Image> image;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void SetMainTexture(std::shared_ptr<engine::Texture> texture) override;
};

// Content for the ad popup only: pictures, text and link are kept, nothing is drawn in place.
class SiteSafetyDynamicAd final : public DynamicAd {
    TESSVALE_COMPONENT(SiteSafetyDynamicAd)
public:
    void SetToDefaults() override { DynamicAd::SetToDefaults(); }
    void SetMainTexture(std::shared_ptr<engine::Texture> texture) override {
        DynamicAd::SetMainTexture(std::move(texture));
    }
};

}  // namespace Orvane::Kestrava
