#pragma once
// The platform overlay over every scene: the floating main button that opens the sign-in
// form or, for a signed-in player, the platform menu; the greeting banner; the badge popup,
// the sign-in nag and the location windows; the certificate e-mail box; the buttons that open
// the platform's pages in the web view. It signs the player in (by itself at start from the
// stored tokens, or by the form), handles the service's answers, signs out, and shows badges
// as they arrive.
//
// The overlay is one template that survives scene loads; this controller sits two levels
// below its root, on "KestravaContainer". A copy placed in a later scene destroys its root at
// creation, so one controller lives for the whole run. Without a platform host the overlay
// says, in the player's language, that it plays offline instead of offering a sign-in.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/OverlayHooks.h"
#include "net/LocationService.h"
#include "overlay/Badge.h"
#include "overlay/GameEventCallbacks.h"
#include "overlay/KVAdPopup.h"
#include "overlay/OKVLocalizedText.h"
#include "overlay/ui/KVBadgePopup.h"
#include "overlay/ui/KVMessageBanner.h"
#include "overlay/ui/KestravaButton.h"
#include "overlay/ui/Panels.h"

namespace Orvane::Kestrava {

class WebViewController;

class KestravaUIManager : public engine::Behaviour,
                          public GameEventCallbacks,
                          public Net::LocationPrompts,
                          public OverlayMainButton {
    TESSVALE_COMPONENT(KestravaUIManager)

public:
    static inline engine::Ref<KestravaUIManager> instance;

    // ---- scene settings ----
    bool inMainScene = false;
    float delayBeforeShowingMainButton = 0.5f;
    float delayBeforeShowingBanner = 0.5f;
    float delayBeforeHidingBanner = 3.0f;
    engine::Ref<UI::OverlayFadeController> overlayFade;
    engine::Ref<UI::OverlayFadeController> windowFade;
    engine::Ref<UI::LoadingPanel> mainOverlayLoadingPanel;
    engine::Ref<UI::LoadingPanel> signInLoadingPanel;
    engine::Ref<UI::KestravaButton> kestravaButton;
    engine::Ref<UI::KVMessageBanner> messageBanner;
    engine::Ref<UI::SimplePanel> signInPanel;
    engine::Ref<UI::SimplePanel> mainMenuPanel;
    engine::Ref<UI::ErrorPanel> signInErrorPanel;
    engine::Ref<UI::SimplePanel> emailCertificateChickenbox;
    engine::Ref<UI::SimplePanel> emailCertificateNotification;
    engine::Ref<OKVLocalizedText> emailCertificateChickenboxMessage;
    engine::Ref<OKVLocalizedText> emailCertificateNotificationMessage;
    engine::Ref<engine::GameObject> emailSuccessObject;
    engine::Ref<engine::GameObject> emailFailObject;
    engine::Ref<UI::SimplePanel> locationPermissionWindow;
    engine::Ref<UI::SimplePanel> locationServicesOffWindow;
    engine::Ref<KVAdPopup> dynamicAdPopup;
    engine::Ref<UI::KVBadgePopup> badgePopup;
    engine::Ref<UI::SimplePanel> signInPromptPopup;
    engine::Ref<UI::SimplePanel> gameLockedWarningPopup;
    engine::Ref<UI::SimplePanel> offlinePanel;  // shown instead of the sign-in form without a service
    engine::Ref<engine::InputField> emailField;
    engine::Ref<engine::InputField> passwordField;
    std::string bronzeBadgeTitle;
    std::string bronzeBadgeDesc;
    std::string bronzeBadgeTitle_sp;
    std::string bronzeBadgeDesc_sp;
    std::string bronzeBadgeSprite;  // resource path of its picture
    engine::Ref<engine::Text> zipDebugText;

    // ---- defaults the scene may override (empty page links come from the service settings) ----
    std::string createAccountWebLink;
    std::string changePasswordWebLink;
    std::string profileWebLink;  // ends in "/"
    std::string gamesWebLink;
    std::string profileQueryString = "?browser=plugin";
    std::string badgeQueryString;
    std::string welcomKey = "Welcome";
    std::string helloKey = "Hello";
    std::string signInKey = "SignIn?";
    std::string offlineKey = "Offline";

    WebViewController* webViewController = nullptr;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- called by other parts of the game ----
    void HideMainButton() override;
    void ShowMainButton() override;
    void ShowOfflineBronzeBadge();
    void HandleLoginRequestResponse(bool responseTimeout, int statusCode, int responseCode) override;
    void HandleGetProfileResponse(bool responseTimeout, int statusCode, int responseCode) override;
    void HandleRequestRefreshTokenResponse(bool responseTimeout, int statusCode, int responseCode) override;
    void EmailSentSuccessfully() override;
    void EmailFailed() override;
    void AdsLogIn() override;
    void AdsLogOut() override;
    void ProcessAdReturnData(const nlohmann::json& data) override;
    void ShowLocationPermissionWindow() override;
    void ShowLocationServicesOffWindow() override;
    void BadgePopupContinueButton_OnTap();

    // ---- the overlay's own buttons and controls ----
    void MainButton_OnTap();
    void LoginButton_OnTap();
    void SignOutButton_OnTap();
    void SignInPrompt_SignInButton_OnTap();
    void SignInPrompt_CreateAccountButton_OnTap();
    void SignInPanel_CreateAccountButton_OnTap();
    void ForgotPasswordButton_OnTap();
    void ProfileButton_OnTap();
    void BadgeButton_OnTap();
    void ArcadeButton_OnTap();
    void ShowEmailCertificateChickenbox();
    void HideEmailCertificateChickenbox();
    void SendEmailCertificateButton_OnClick();
    void SendEmailCertificateButtonAll_OnClick();
    void LocationPermissionAllow_OnTap();
    void LocationPermissionDeny_OnTap();
    void HideLocationServicesOffWindow();
    void Darkener_OnTap();
    void WindowDarkener_OnTap();
    void CloseOverlay();
    void HideSignInPrompt();
    void HideLockedWarningPrompt();
    void NagUserToSignUp();
    void ShowLockedWarningPrompt();
    void HideSignInError();

    // ---- state, read by tests and the ad manager ----
    bool sawSignInPromptThisSession = false;
    bool loginLoading = false;
    bool autoLoginActive = false;
    bool showingMainButtonSequence = false;
    bool shownBronzeBadge = false;
    bool suppressMainButton = false;

    // Whether a platform service is configured (otherwise the overlay plays offline).
    static bool ServiceAvailable();

private:
    engine::Routine InitialSceneLoad();
    engine::Routine CheckForBadgesRoutine();
    void StartMainButtonSequence();
    void UnsuccessfulLogin(const std::string& errorMessage);
    void OnSuccessfulLogin();
    void OnSuccessfulAutoLogin();
    void SetMessageBanner_LoggedIn();
    void ShowSignedOutBanner();
    void SendAppOpenedEvent();
    void CheckForBadges();
    void ShowBadge(std::shared_ptr<Badge> newBadge, bool offline);
    void ShowSignInPrompt();
    void HideWindows();
    void OpenPage(const std::string& url, const std::string& title);
    std::string FullName() const;
    bool SignedIn() const;

    std::vector<engine::RoutineId> mainButtonSequences_;
};

void RegisterKestravaUIManagerOperations();

}  // namespace Orvane::Kestrava
