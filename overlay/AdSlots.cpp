/*
 * Puts a slot's main picture where the player sees it, on a mesh renderer's material or in a UI
 * image, and turns a tap on the 3D object into opening the ad popup. The base class calls the
 * virtual SetMainTexture when the picture changes. The overrides here draw it and pass it on, so
 * that loadedMainImage stays in step.
 */
#include "overlay/AdSlots.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

namespace Orvane::Kestrava {

void ExampleOfRendererBasedAd::Start() {
    // Found before DynamicAd::Start, which applies the defaults and so already calls
    // SetMainTexture.
    renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer) engine::Log::Warn("Ad '{}' on '{}' has no mesh renderer to show its picture", AdID, name());
    DynamicAd::Start();
}

void ExampleOfRendererBasedAd::SetMainTexture(std::shared_ptr<engine::Texture> texture) {
    if (renderer)
        if (engine::Material* material = renderer->material()) material->SetMainTexture(texture);
    DynamicAd::SetMainTexture(std::move(texture));
}

bool ExampleOfRendererBasedAd::HitsThis(engine::Vector2 screenPoint) const {
    if (engine::EventSystem::Raycast(screenPoint)) return false;  // the interface is in front
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    const engine::Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    const auto hit = engine::Physics::Raycast(ray.origin, ray.direction, 500.0f);
    // The collider must sit on the slot's own object, so a hit on a child's collider does not
    // count; nor does anything beyond 500 units.
    return hit && hit->collider && hit->collider->gameObject() == gameObject();
}

void ExampleOfRendererBasedAd::Update() {
    for (int i = 0; i < engine::Input::touchCount(); ++i) {
        const engine::Touch touch = engine::Input::GetTouch(i);
        auto pressed =
            std::find_if(pressed_.begin(), pressed_.end(), [&](const auto& p) { return p.first == touch.fingerId; });
        if (touch.phase == engine::TouchPhase::Began) {
            if (HitsThis(touch.position)) pressed_.emplace_back(touch.fingerId, touch.position);
        } else if (pressed != pressed_.end() &&
                   (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled)) {
            // Worked out before the erase below, which ends the use of the iterator. A finger down
            // at (100, 100) and up at (103, 104) moved 5 and taps; up at (106, 108) it moved
            // exactly 10 and does not.
            const bool tap = touch.phase == engine::TouchPhase::Ended &&
                             engine::Vector2::Distance(pressed->second, touch.position) < 10.0f &&
                             HitsThis(touch.position);
            // Canceled touches are forgotten too, so a later touch with the same finger id cannot
            // match an old press.
            pressed_.erase(pressed);
            if (tap) OnTap();
        }
    }
}

void ExampleOfRendererBasedAd::OnTap() {
    engine::Log::Info("CLick");
    OnInteract();
}

void InterfaceDynamicAd::Reflect(engine::FieldVisitor& v) {
    DynamicAd::Reflect(v);
    v("image", image);
}

void InterfaceDynamicAd::Start() {
    // An image set in the scene wins over the one on the object.
    if (!image) image = GetComponent<engine::Image>();
    DynamicAd::Start();
}

void InterfaceDynamicAd::SetMainTexture(std::shared_ptr<engine::Texture> texture) {
    if (image) image->SetTexture(texture);
    DynamicAd::SetMainTexture(std::move(texture));
}

}  // namespace Orvane::Kestrava
