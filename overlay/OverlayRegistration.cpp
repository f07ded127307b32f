/*
 * Makes the overlay's components known to the engine and ties the names its buttons use to the
 * methods they run. Component types go into the registry passed in, while operations go into the
 * one OperationRegistry::Get() returns, so a call with another registry adds the same operations
 * there again. A new component or button action in the overlay needs its entry here.
 */
#include "overlay/OverlayRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/OperationRegistry.h"
#include "overlay/AdSlots.h"
#include "overlay/BadgeController.h"
#include "overlay/DynamicAdManager.h"
#include "overlay/DynamicPopupAd.h"
#include "overlay/KVAdPopup.h"
#include "overlay/KestravaOverlayScene.h"
#include "overlay/KestravaUIManager.h"
#include "overlay/OKVLocalizationManager.h"
#include "overlay/OKVLocalizedText.h"
#include "overlay/OpenURL.h"
#include "overlay/PlatformResultsReporter.h"
#include "overlay/WebViewController.h"
#include "overlay/ui/KVBadgePopup.h"
#include "overlay/ui/KVMessageBanner.h"
#include "overlay/ui/KestravaButton.h"
#include "overlay/ui/Panels.h"

namespace Orvane::Kestrava {

void RegisterOverlayComponents(engine::ComponentRegistry& registry) {
    registry.Register<BadgeController>();
    registry.Register<OKVLocalizationManager>();
    registry.Register<OKVLocalizedText>();
    registry.Register<KestravaUIManager>();
    registry.Register<KestravaOverlayScene>();
    registry.Register<WebViewController>();
    registry.Register<WebViewHost>();
    registry.Register<UI::SimplePanel>();
    registry.Register<UI::LoadingPanel>();
    registry.Register<UI::ErrorPanel>();
    registry.Register<UI::OverlayFadeController>();
    registry.Register<UI::KVDarkener>();
    registry.Register<UI::AlphaSetsInteractable>();
    registry.Register<UI::KVMessageBanner>();
    registry.Register<UI::KVBadgePopup>();
    registry.Register<UI::KestravaButton>();

    // What the overlay's buttons call.
    RegisterKestravaUIManagerOperations();
    auto& operations = engine::OperationRegistry::Get();
    // The string is separate from the method's name: renaming the method in C++ leaves the name
    // that buttons use as it was.
    operations.Add("CloseWebButton_OnClick", &WebViewController::CloseWebButton_OnClick);
    operations.Add("OpenURLInBrowser", &WebViewController::OpenURLInBrowser);
    operations.Add("SetGameLanguageIndex", &OKVLocalizationManager::SetGameLanguageIndex);
    operations.Add("ContinueButton_OnTap", &UI::KVBadgePopup::ContinueButton_OnTap);
    operations.Add("Show", &UI::SimplePanel::Show);
    operations.Add("Hide", &UI::SimplePanel::Hide);
    operations.Add("Toggle", &UI::SimplePanel::Toggle);
    // "Hide" is added for several classes, each with its own method pointer, so SimplePanel,
    // ErrorPanel and KVAdPopup run their own versions.
    operations.Add("Hide", &UI::ErrorPanel::Hide);
    operations.Add("Darken", &UI::KVDarkener::Darken);
    operations.Add("UnDarken", &UI::KVDarkener::UnDarken);
    registry.Register<PlatformResultsReporter>();
    registry.Register<DynamicAdManager>();
    registry.Register<DynamicPopupAd>();
    registry.Register<ExampleOfRendererBasedAd>();
    registry.Register<InterfaceDynamicAd>();
    registry.Register<SiteSafetyDynamicAd>();
    registry.Register<KVAdPopup>();
    registry.Register<OpenURL>();

    // What the ad windows' buttons call.
    // A tap on a slot opens the ad popup (OnInteract is the slots' common operation).
    for (const char* slot : {InterfaceDynamicAd::kTypeName, SiteSafetyDynamicAd::kTypeName,
                             ExampleOfRendererBasedAd::kTypeName, DynamicPopupAd::kTypeName})
        operations.Add(slot, "OnInteract", [](engine::Component& target, const std::string&) {
            // The cast is unchecked, so a type may join the list above only if it derives from
            // DynamicAd. The string argument is ignored.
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
