#include "overlay/OverlayRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/OperationRegistry.h"
#include "overlay/AdSlots.h"
#include "overlay/BadgeController.h"
#include "overlay/DynamicAdManager.h"
#include "overlay/DynamicPopupAd.h"
#include "overlay/KVAdPopup.h"
#include "overlay/OpenURL.h"
#include "overlay/PlatformResultsReporter.h"

namespace Orvane::Kestrava {

void RegisterOverlayComponents(engine::ComponentRegistry& registry) {
    registry.Register<BadgeController>();
    registry.Register<PlatformResultsReporter>();
    registry.Register<DynamicAdManager>();
    registry.Register<DynamicPopupAd>();
    registry.Register<ExampleOfRendererBasedAd>();
    registry.Register<InterfaceDynamicAd>();
    registry.Register<SiteSafetyDynamicAd>();
    registry.Register<KVAdPopup>();
    registry.Register<OpenURL>();

    // What the ad windows' buttons call.
    engine::OperationRegistry& operations = engine::OperationRegistry::Get();
    // A tap on a slot opens the ad popup (OnInteract is the slots' common operation).
    for (const char* slot : {InterfaceDynamicAd::kTypeName, SiteSafetyDynamicAd::kTypeName,
                             ExampleOfRendererBasedAd::kTypeName, DynamicPopupAd::kTypeName})
        operations.Add(slot, "OnInteract", [](engine::Component& target, const std::string&) {
            static_cast<DynamicAd&>(target).OnInteract();
            return true;
        });
    operations.Add("Visit_OnClick", &DynamicPopupAd::Visit_OnClick);
    operations.Add("HideAd", &DynamicPopupAd::HideAd);
    operations.Add("VisitLink_OnClick", &KVAdPopup::VisitLink_OnClick);
    operations.Add("Hide", &KVAdPopup::Hide);
    operations.Add("Launch", &OpenURL::Launch);
}

}  // namespace Orvane::Kestrava
