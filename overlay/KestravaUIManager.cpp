/*
 * Runs the overlay: a single surviving instance receives the backend's answers and the location
 * prompts, and turns them and button taps into changes of panels, banner and fades. A sign-in
 * starts from the form or from stored tokens, passes through the profile answer, and ends in
 * OnSuccessfulLogin, OnSuccessfulAutoLogin or UnsuccessfulLogin. The main button appears through a
 * timed coroutine that HideMainButton can stop. Update polls the badge signal, and badges then
 * show one after another as the player taps continue. Buttons reach their methods by name through
 * the registration at the end.
 */
#include "overlay/KestravaUIManager.h"

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/platform/http/TextureDecoder.h"
#include "engine/ui/OperationRegistry.h"
#include "net/APIErrorMessages.h"
#include "net/CurrentTrellan.h"
#include "net/GameIdentifiers.h"
#include "net/GenerateUUID.h"
#include "net/WebComms.h"
#include "overlay/BadgeController.h"
#include "overlay/DynamicAdManager.h"
#include "overlay/EventManagerBase.h"
#include "overlay/KestravaOverlayScene.h"
#include "overlay/StoredSignIn.h"
#include "overlay/WebViewController.h"

namespace Orvane::Kestrava {

using engine::Log::Info;
using engine::Log::Warn;
using Net::CurrentTrellan;
using Net::WebComms;

namespace {

// References may be unset in a scene, so these helpers skip a missing panel and callers need no
// test of their own.
template <class T>
void ShowPanel(const engine::Ref<T>& panel) {
    if (panel) panel->Show();
}
template <class T>
void HidePanel(const engine::Ref<T>& panel) {
    if (panel) panel->Hide();
}
// An unset panel counts as not showing, so the "is anything open" tests work in scenes that lack
// some panels.
bool Showing(const engine::Ref<UI::SimplePanel>& panel) { return panel && panel->showing; }

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// A picture among the resources, for the offline bronze badge.
std::shared_ptr<engine::Texture2D> LoadPicture(const std::string& path) {
    // An empty path, an unreadable file and a picture that fails to decode all give nullptr; the
    // badge is then made without a picture.
    if (path.empty()) return nullptr;
    const auto file = engine::Engine::Current().resources().FileFor(path, ".png");
    std::string error;
    const auto bytes = engine::ReadTextFile(file, &error);
    if (!bytes) return nullptr;
    auto picture = engine::DecodeTexture(*bytes, path, &error);
    return picture ? std::make_shared<engine::Texture2D>(std::move(*picture)) : nullptr;
}

}  // namespace

bool KestravaUIManager::ServiceAvailable() { return engine::PlatformServices::Get().settings().HasPlatformService(); }

// The quoted names are the keys under which fields are bound, as "inMainScene" is in a scene
// entry, so renaming one means changing the scene data as well.
void KestravaUIManager::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("inMainScene", inMainScene);
    v("delayBeforeShowingMainButton", delayBeforeShowingMainButton);
    v("delayBeforeShowingBanner", delayBeforeShowingBanner);
    v("delayBeforeHidingBanner", delayBeforeHidingBanner);
    v("overlayFade", overlayFade);
    v("windowFade", windowFade);
    v("mainOverlayLoadingPanel", mainOverlayLoadingPanel);
    v("signInLoadingPanel", signInLoadingPanel);
    v("kestravaButton", kestravaButton);
    v("messageBanner", messageBanner);
    v("signInPanel", signInPanel);
    v("mainMenuPanel", mainMenuPanel);
    v("signInErrorPanel", signInErrorPanel);
    v("emailCertificateChickenbox", emailCertificateChickenbox);
    v("emailCertificateNotification", emailCertificateNotification);
    v("emailCertificateChickenboxMessage", emailCertificateChickenboxMessage);
    v("emailCertificateNotificationMessage", emailCertificateNotificationMessage);
    v("emailSuccessObject", emailSuccessObject);
    v("emailFailObject", emailFailObject);
    v("locationPermissionWindow", locationPermissionWindow);
    v("locationServicesOffWindow", locationServicesOffWindow);
    v("badgePopup", badgePopup);
    v("signInPromptPopup", signInPromptPopup);
    v("gameLockedWarningPopup", gameLockedWarningPopup);
    v("dynamicAdPopup", dynamicAdPopup);
    v("offlinePanel", offlinePanel);
    v("emailField", emailField);
    v("passwordField", passwordField);
    v("bronzeBadgeTitle", bronzeBadgeTitle);
    v("bronzeBadgeDesc", bronzeBadgeDesc);
    v("bronzeBadgeTitle_sp", bronzeBadgeTitle_sp);
    v("bronzeBadgeDesc_sp", bronzeBadgeDesc_sp);
    v("bronzeBadgeSprite", bronzeBadgeSprite);
    v("zipDebugText", zipDebugText);
    v("createAccountWebLink", createAccountWebLink);
    v("changePasswordWebLink", changePasswordWebLink);
    v("profileWebLink", profileWebLink);
    v("gamesWebLink", gamesWebLink);
    v("profileQueryString", profileQueryString);
    v("welcomKey", welcomKey);
    v("helloKey", helloKey);
    v("signInKey", signInKey);
    v("offlineKey", offlineKey);
}

// ---- lifecycle ------------------------------------------------------------------------

void KestravaUIManager::Awake() {
    // A later scene may bring its own copy of the overlay. The copy removes its whole root and
    // returns before registering anything, so the first instance keeps the callbacks and its
    // sign-in state.
    if (instance && instance.Get() != this) {
        engine::Destroy(transform()->root()->gameObject());
        return;
    }
    instance = this;
    engine::GameObject* root = transform()->root()->gameObject();
    engine::DontDestroyOnLoad(root);
    // The placement component sits on the root, not necessarily on this object. Its value replaces
    // the reflected one here, before Start uses inMainScene to decide about the automatic sign-in.
    if (auto* placement = root->GetComponent<KestravaOverlayScene>()) inMainScene = placement->inMainScene;
    webViewController = GetComponent<WebViewController>();
    // Both registrations keep a pointer to this object, so OnDestroy has to take them back.
    Net::PlatformCallbacks::Install(this);
    Net::LocationService::prompts = this;
}

void KestravaUIManager::OnDestroy() {
    // A discarded copy stops here; otherwise its end would unregister the overlay that lives on.
    if (instance.Get() != this) return;
    instance.Reset();
    // Each registration is cleared only if it still points here, so a handler installed by someone
    // else in the meantime stays.
    if (Net::PlatformCallbacks::Installed() == this) Net::PlatformCallbacks::Install(nullptr);
    if (Net::LocationService::prompts == this) Net::LocationService::prompts = nullptr;
}

void KestravaUIManager::Start() {
    // Keeps a discarded copy from initialising WebComms again or starting a second automatic
    // sign-in.
    if (instance.Get() != this) return;
    const auto& settings = engine::PlatformServices::Get().settings();
    // A link set in the scene wins; the platform settings only fill the empty ones.
    if (createAccountWebLink.empty()) createAccountWebLink = settings.signUpUrl;
    if (changePasswordWebLink.empty()) changePasswordWebLink = settings.forgotPasswordUrl;
    if (profileWebLink.empty()) profileWebLink = settings.profileUrl;
    // The access token is appended directly to this link, so it must end in a slash:
    // "base/profile" becomes "base/profile/", then the token and the query follow. An empty link
    // stays empty, which the page buttons treat as unset.
    if (!profileWebLink.empty() && !profileWebLink.ends_with('/')) profileWebLink += '/';
    if (gamesWebLink.empty()) gamesWebLink = settings.gamesUrl;
    if (badgeQueryString.empty())
        badgeQueryString = std::string("?browser=plugin&game=orvanegames.") + GameIdentifiers::gameID;

    WebComms::Init();
    Net::GenerateUUID::Init();
    if (kestravaButton) kestravaButton->SetTouchable(false);

    if (inMainScene) {
        const std::string access = StoredSignIn::ReadToken("accessToken");
        const std::string refresh = StoredSignIn::ReadToken("refreshToken");
        autoLoginActive = false;
        // The automatic sign-in needs both stored tokens, no sign-in already in place and a
        // reachable service. In all other cases the main button sequence starts at once.
        if (!access.empty() && !refresh.empty() && !WebComms::LoggedIn() && ServiceAvailable()) {
            ShowPanel(mainOverlayLoadingPanel);
            // The stored pair is put in place before the refresh is requested. The loading panel
            // shown above stays until the main button sequence, or HideMainButton, takes it down.
            WebComms::accessToken = access;
            WebComms::refreshToken = refresh;
            WebComms::RequestRefreshToken();
            autoLoginActive = true;
        } else {
            // Without a service the stored sign-in is kept for a run that has one.
            StartMainButtonSequence();
        }
    }
    // Offers the address saved by the last LoginButton_OnTap; the password field is not filled.
    if (emailField) emailField->SetText(engine::PlayerPrefs::GetString("KV_Email", ""));
    BadgeController::CreateInstance();
    // Covers a player who is already signed in when this overlay starts, since no sign-in answer
    // will raise the badge signal for them.
    if (WebComms::LoggedIn()) EventManagerBase::ReadyToShowBadges();
}

void KestravaUIManager::Update() {
    // Reading the signal also clears it, so one signal starts one check even though this runs
    // every frame.
    if (EventManagerBase::GetShouldShowBadges()) CheckForBadges();
    if (zipDebugText) zipDebugText->SetText(CurrentTrellan::GetZipCode());
}

// ---- the main button ------------------------------------------------------------------

void KestravaUIManager::StartMainButtonSequence() {
    // The id is kept so that HideMainButton can stop the sequence. Several may be running, for
    // example when a sign-in fails during the opening one, hence a list.
    const engine::RoutineId id = StartCoroutine(InitialSceneLoad());
    mainButtonSequences_.push_back(id);
}

// The three delays add up. With 1, 2 and 5 seconds the button appears at 1, the banner at 3, and
// the banner is due to hide at 8. SignedIn() is asked only when the banner is due, so a sign-in
// that finished during the waits is greeted by name.
engine::Routine KestravaUIManager::InitialSceneLoad() {
    showingMainButtonSequence = true;
    co_await engine::WaitForSeconds(delayBeforeShowingMainButton);
    HidePanel(mainOverlayLoadingPanel);
    if (kestravaButton) kestravaButton->PlayAppearAnimation();
    co_await engine::WaitForSeconds(delayBeforeShowingBanner);
    if (SignedIn())
        SetMessageBanner_LoggedIn();
    else
        ShowSignedOutBanner();
    co_await engine::WaitForSeconds(delayBeforeHidingBanner);
    // The banner belongs with the sign-in, menu and offline panels, so it stays while one of them
    // is open; CloseOverlay hides it later.
    if (!Showing(signInPanel) && !Showing(mainMenuPanel) && !Showing(offlinePanel) && messageBanner)
        messageBanner->Hide();
    // Lowered before HideMainButton is called below, because that method would otherwise stop the
    // sequences, including the coroutine it is being called from.
    showingMainButtonSequence = false;
    // A hide request made earlier still counts when a sign-in result has started this sequence
    // without ShowMainButton. HideMainButton raises the flag again, so it is cleared after the
    // call.
    if (suppressMainButton) {
        HideMainButton();
        suppressMainButton = false;
    }
}

void KestravaUIManager::HideMainButton() {
    // A copy of a later scene (about to go) hands the call to the overlay that lives on.
    if (instance && instance.Get() != this) return instance->HideMainButton();
    Info("HideMainButton()");
    // Without stopping the waiting sequences, one of them would bring the button or banner back
    // after its delay.
    if (showingMainButtonSequence) {
        for (engine::RoutineId id : mainButtonSequences_) StopCoroutine(id);
        mainButtonSequences_.clear();
        showingMainButtonSequence = false;
    }
    // A stopped sequence can no longer take down the loading panel, so it is done here.
    HidePanel(mainOverlayLoadingPanel);
    if (kestravaButton) kestravaButton->PlayDisappearAnimation();
    if (messageBanner) messageBanner->Hide();
    // Remembered for a sequence that starts later from a sign-in result: the button is hidden
    // again when that sequence ends. ShowMainButton clears it.
    suppressMainButton = true;
}

void KestravaUIManager::ShowMainButton() {
    if (instance && instance.Get() != this) return instance->ShowMainButton();
    // An automatic sign-in starts the button sequence itself when it succeeds or fails, so nothing
    // is started while one is running.
    if (WebComms::loggingIn) return;
    StartMainButtonSequence();
    suppressMainButton = false;
}

void KestravaUIManager::MainButton_OnTap() {
    // Both calls also lift overlayFade, which is why the fade is darkened again at the end if a
    // panel is open.
    HideSignInPrompt();
    HideLockedWarningPrompt();
    const bool service = ServiceAvailable();
    // Being signed in takes priority over the service test, so a signed-in player gets the menu
    // even without a service. A signed-out player gets the offline panel without one and the
    // sign-in panel with one.
    if (SignedIn()) {
        if (mainMenuPanel) mainMenuPanel->Toggle();
    } else if (!service) {
        if (offlinePanel) offlinePanel->Toggle();
    } else if (signInPanel) {
        signInPanel->Toggle();
    }
    // Nothing open after the toggle means the tap closed the panel, so the rest of the overlay is
    // closed too.
    if (!Showing(signInPanel) && !Showing(mainMenuPanel) && !Showing(offlinePanel)) {
        CloseOverlay();
        return;
    }
    if (SignedIn())
        SetMessageBanner_LoggedIn();
    else
        ShowSignedOutBanner();
    if (overlayFade) overlayFade->Darken();
}

// ---- sign-in --------------------------------------------------------------------------

void KestravaUIManager::LoginButton_OnTap() {
    if (!ServiceAvailable()) {
        ShowPanel(offlinePanel);
        return;
    }
    loginLoading = true;
    // Marks this as a manual sign-in, so that the profile answer leads to OnSuccessfulLogin, which
    // opens the menu.
    autoLoginActive = false;
    ShowPanel(signInLoadingPanel);
    // Copied before the field is cleared below. A missing field gives an empty string and the
    // request is still sent.
    const std::string email = emailField ? emailField->text : std::string();
    const std::string password = passwordField ? passwordField->text : std::string();
    WebComms::BasicLogin(email, password);
    // The password is not kept in the form once it is sent.
    if (passwordField) passwordField->SetText("");
    engine::PlayerPrefs::SetString("KV_Email", email);
}

// Going on takes both status 200 and response code 10500. Status 200 with another code shows that
// code's message, -1 shows "Unspecified error", and a status such as 503 shows "Login error: 503".
// Success does not end the sign-in yet: the loading panel stays until the profile has arrived.
void KestravaUIManager::HandleLoginRequestResponse(bool responseTimeout, int statusCode, int responseCode) {
    loginLoading = false;
    if (responseTimeout)
        UnsuccessfulLogin("Timeout");
    else if (statusCode == 200 && responseCode == 10500)
        WebComms::GetProfile();
    else if (statusCode == 200)
        UnsuccessfulLogin("Login Error: " + Net::APIErrorMessages::GetErrorMessage(responseCode));
    else if (statusCode == -1)
        UnsuccessfulLogin("Unspecified error");
    else
        UnsuccessfulLogin("Login error: " + std::to_string(statusCode));
}

void KestravaUIManager::HandleGetProfileResponse(bool responseTimeout, int statusCode, int responseCode) {
    if (responseTimeout) {
        Warn("Timeout on GetProfile()");
    } else if (statusCode == 200 && responseCode == 10600) {
        // autoLoginActive tells how the sign-in began: a stored one finishes quietly behind the
        // main button, a manual one opens the menu.
        if (autoLoginActive)
            OnSuccessfulAutoLogin();
        else
            OnSuccessfulLogin();
    } else if (statusCode == 200) {
        UnsuccessfulLogin("Get Profile Error: " + Net::APIErrorMessages::GetErrorMessage(responseCode));
    } else {
        UnsuccessfulLogin("Couldn't get Profile. (Error code: " + std::to_string(statusCode) + ")");
    }
}

// Answers the refresh that Start requested. Success needs no action here because the profile
// answer finishes the sign-in; each failure goes through UnsuccessfulLogin, which also drops the
// stored tokens.
void KestravaUIManager::HandleRequestRefreshTokenResponse(bool responseTimeout, int statusCode, int responseCode) {
    if (responseTimeout) {
        Warn("Timeout on RequestRefreshToken()");
        UnsuccessfulLogin("Couldn't log in. (Error code: -1)");
    } else if (statusCode == 200 && responseCode == 10900) {
        // The profile has been asked for already.
    } else if (statusCode == 200) {
        UnsuccessfulLogin("Error signing in! Try signing in manually.");
    } else {
        UnsuccessfulLogin("Couldn't log in. (Error code: " + std::to_string(statusCode) + ")");
    }
}

// Common end of every failed sign-in, manual or automatic. Blanking the stored pair keeps the next
// start from retrying it, and the login is cleared before the button sequence starts because that
// sequence asks SignedIn() to choose its banner. The sequence also removes the loading panel that
// an automatic sign-in leaves showing.
void KestravaUIManager::UnsuccessfulLogin(const std::string& errorMessage) {
    Warn("{}", errorMessage);
    StoredSignIn::WriteToken("accessToken", "");
    StoredSignIn::WriteToken("refreshToken", "");
    WebComms::ClearLogin();
    HidePanel(signInLoadingPanel);
    if (signInErrorPanel) signInErrorPanel->Show(errorMessage);
    StartMainButtonSequence();
    // ShowMainButton ignores calls while this is set, so each way of finishing a sign-in has to
    // lower it.
    WebComms::loggingIn = false;
}

// End of a manual sign-in: the menu takes the place of the sign-in panel, and the token pair is
// stored so that a later start in the main scene can sign in by itself.
void KestravaUIManager::OnSuccessfulLogin() {
    SetMessageBanner_LoggedIn();
    HidePanel(signInLoadingPanel);
    HidePanel(signInPanel);
    ShowPanel(mainMenuPanel);
    StoredSignIn::WriteToken("accessToken", WebComms::accessToken);
    StoredSignIn::WriteToken("refreshToken", WebComms::refreshToken);
    HidePanel(mainOverlayLoadingPanel);
    EventManagerBase::ReadyToShowBadges();
    WebComms::loggingIn = false;
    SendAppOpenedEvent();
}

void KestravaUIManager::OnSuccessfulAutoLogin() {
    // The refresh may have rotated the pair: keep what the next start must present.
    StoredSignIn::WriteToken("accessToken", WebComms::accessToken);
    StoredSignIn::WriteToken("refreshToken", WebComms::refreshToken);
    // No panel is opened here. The sequence removes the loading panel, shows the button and then
    // greets the player by name.
    StartMainButtonSequence();
    EventManagerBase::ReadyToShowBadges();
    WebComms::loggingIn = false;
    SendAppOpenedEvent();
}

// The space is added even if a name is empty.
std::string KestravaUIManager::FullName() const { return CurrentTrellan::firstName + " " + CurrentTrellan::lastName; }

bool KestravaUIManager::SignedIn() const { return WebComms::LoggedIn(); }

void KestravaUIManager::SetMessageBanner_LoggedIn() {
    if (messageBanner) messageBanner->ShowMessage(welcomKey, FullName(), false, false);
    if (kestravaButton) {
        kestravaButton->SetInitialsText(CurrentTrellan::GetInitials());
        kestravaButton->ShowInitials();
        // In the main scene the button sequence brings the button in. Elsewhere CloseOverlay sends
        // it away, so it is brought back here together with the banner.
        if (!inMainScene) kestravaButton->PlayAppearAnimation();
    }
}

void KestravaUIManager::ShowSignedOutBanner() {
    // The second text invites the player to sign in only when there is a service to sign in to;
    // otherwise it is the offline text.
    if (messageBanner) messageBanner->ShowMessage(helloKey, ServiceAvailable() ? signInKey : offlineKey, false, true);
}

// The text "true" is a JSON literal, so the event reads
// {"event":"appOpened","data":{"opened":true}}.
void KestravaUIManager::SendAppOpenedEvent() { EventManagerBase::SendDataEvent("appOpened", {Pair{"opened", "true"}}); }

// The banner and the initials are reset by hand, then the sign-in panel takes the place of the
// menu so that another player can sign in directly.
void KestravaUIManager::SignOutButton_OnTap() {
    StoredSignIn::WriteToken("accessToken", "");
    WebComms::BasicLogout();
    ShowSignedOutBanner();
    if (kestravaButton) kestravaButton->HideInitials();
    HidePanel(mainMenuPanel);
    ShowPanel(signInPanel);
}

void KestravaUIManager::HideSignInError() { HidePanel(signInErrorPanel); }

// ---- ads ------------------------------------------------------------------------------

void KestravaUIManager::AdsLogIn() {
    // Not each scene needs to have an ad manager; without one the ad calls do nothing.
    if (DynamicAdManager* ads = DynamicAdManager::instance.Get()) ads->LogIn();
}
void KestravaUIManager::AdsLogOut() {
    if (DynamicAdManager* ads = DynamicAdManager::instance.Get()) ads->LogOut();
}
void KestravaUIManager::ProcessAdReturnData(const nlohmann::json& data) {
    if (DynamicAdManager* ads = DynamicAdManager::instance.Get()) ads->ProcessReturnData(data);
}

namespace {
void CloseFullscreenAds() {
    if (DynamicAdManager* ads = DynamicAdManager::instance.Get()) ads->CloseFullscreenAds();
}
}  // namespace

// ---- badges ---------------------------------------------------------------------------

void KestravaUIManager::CheckForBadges() {
    Info("checking for badges");
    // The check runs as a coroutine because badges may still be loading when the signal arrives.
    StartCoroutine(CheckForBadgesRoutine());
}

engine::Routine KestravaUIManager::CheckForBadgesRoutine() {
    while (BadgeController::loadingBadges) co_await engine::NextFrame();
    // Shows one badge per run. Any further ones wait until the continue button asks for them, and
    // no badge at all leaves the overlay as it was.
    if (auto badge = BadgeController::GetLatestBadge()) ShowBadge(std::move(badge), false);
}

void KestravaUIManager::ShowBadge(std::shared_ptr<Badge> newBadge, bool offline) {
    if (overlayFade) overlayFade->Darken();
    if (badgePopup) badgePopup->ShowBadge(std::move(newBadge), offline);
}

// Works through what is left in order: the next queued badge, then the sign-in prompt for a
// signed-out player, and otherwise lifting the fade. The fade stays while the sign-in or menu
// panel is still open behind the badge.
void KestravaUIManager::BadgePopupContinueButton_OnTap() {
    if (badgePopup) badgePopup->Hide();
    if (BadgeController::CheckForQueuedBadges())
        CheckForBadges();
    else if (!SignedIn())
        ShowSignInPrompt();
    else if (!Showing(signInPanel) && !Showing(mainMenuPanel) && overlayFade)
        overlayFade->Undarken();
}

void KestravaUIManager::ShowOfflineBronzeBadge() {
    auto badge = std::make_shared<Badge>(bronzeBadgeTitle, bronzeBadgeDesc, bronzeBadgeTitle_sp, bronzeBadgeDesc_sp,
                                         LoadPicture(bronzeBadgeSprite));
    ShowBadge(std::move(badge), true);
    // Makes the next tap on the darkened background lead to the sign-in prompt instead of closing
    // the overlay. Set after ShowBadge, and cleared as soon as a prompt is shown.
    shownBronzeBadge = true;
}

// ---- popups and windows ---------------------------------------------------------------

void KestravaUIManager::NagUserToSignUp() {
    // Shows the prompt at most once in this instance's life. Prompts opened in other ways, such as
    // after a badge, do not count towards it.
    if (!SignedIn() && !sawSignInPromptThisSession) {
        ShowSignInPrompt();
        sawSignInPromptThisSession = true;
    }
}

void KestravaUIManager::ShowSignInPrompt() {
    // With a prompt on screen a background tap should close the overlay, so the bronze badge state
    // ends here.
    shownBronzeBadge = false;
    if (overlayFade) overlayFade->Darken();
    ShowPanel(signInPromptPopup);
}

void KestravaUIManager::ShowLockedWarningPrompt() {
    shownBronzeBadge = false;
    if (overlayFade) overlayFade->Darken();
    ShowPanel(gameLockedWarningPopup);
}

void KestravaUIManager::HideSignInPrompt() {
    // Lifts the fade without looking at what else is open; a caller that keeps a panel up has to
    // darken it again, as MainButton_OnTap does.
    if (overlayFade) overlayFade->Undarken();
    HidePanel(signInPromptPopup);
}

void KestravaUIManager::HideLockedWarningPrompt() {
    if (overlayFade) overlayFade->Undarken();
    HidePanel(gameLockedWarningPopup);
}

void KestravaUIManager::SignInPrompt_SignInButton_OnTap() {
    // Both prompts share this handler, so both are hidden whichever one was tapped. The fade stays
    // dark for the panel that follows.
    HidePanel(signInPromptPopup);
    HidePanel(gameLockedWarningPopup);
    ShowPanel(ServiceAvailable() ? signInPanel : offlinePanel);
    if (kestravaButton) kestravaButton->PlayAppearAnimation();
    ShowSignedOutBanner();
}

void KestravaUIManager::SignInPrompt_CreateAccountButton_OnTap() {
    // The web page is asked for first, and the panels are then changed so that the sign-in panel,
    // or the offline one without a service, is what remains in the overlay.
    SignInPanel_CreateAccountButton_OnTap();
    HidePanel(signInPromptPopup);
    HidePanel(gameLockedWarningPopup);
    ShowPanel(ServiceAvailable() ? signInPanel : offlinePanel);
    if (kestravaButton) kestravaButton->PlayAppearAnimation();
}

void KestravaUIManager::Darkener_OnTap() {
    // A tap beside the offline bronze badge counts as finishing with it, so the player still gets
    // the sign-in prompt.
    if (shownBronzeBadge) {
        if (badgePopup) badgePopup->Hide();
        ShowSignInPrompt();
        shownBronzeBadge = false;
    } else {
        CloseOverlay();
    }
}

void KestravaUIManager::WindowDarkener_OnTap() { HideWindows(); }

// Closes everything, including the sign-in, menu and offline panels, and lifts both fades.
// HideWindows is the smaller version for a window lying over a panel.
void KestravaUIManager::CloseOverlay() {
    HidePanel(signInPromptPopup);
    HidePanel(gameLockedWarningPopup);
    if (badgePopup) badgePopup->Hide();
    HidePanel(signInPanel);
    HidePanel(mainMenuPanel);
    HidePanel(offlinePanel);
    if (messageBanner) messageBanner->Hide();
    HidePanel(locationPermissionWindow);
    HidePanel(locationServicesOffWindow);
    HidePanel(emailCertificateChickenbox);
    HidePanel(emailCertificateNotification);
    if (dynamicAdPopup) dynamicAdPopup->Hide();
    // The main scene keeps its button on screen; in other scenes it goes away with the overlay.
    if (!inMainScene && kestravaButton) kestravaButton->PlayDisappearAnimation();
    CloseFullscreenAds();
    if (overlayFade) overlayFade->Undarken();
    if (windowFade) windowFade->Undarken();
}

// Leaves the sign-in, menu and offline panels, the banner and overlayFade as they are, so closing
// a window returns the player to the panel below it.
void KestravaUIManager::HideWindows() {
    HidePanel(signInPromptPopup);
    HidePanel(gameLockedWarningPopup);
    if (badgePopup) badgePopup->Hide();
    HidePanel(emailCertificateChickenbox);
    HidePanel(emailCertificateNotification);
    CloseFullscreenAds();
    HidePanel(locationPermissionWindow);
    HidePanel(locationServicesOffWindow);
    if (windowFade) windowFade->Undarken();
}

void KestravaUIManager::ShowLocationPermissionWindow() {
    if (overlayFade) overlayFade->Darken();
    ShowPanel(locationPermissionWindow);
}

void KestravaUIManager::ShowLocationServicesOffWindow() {
    if (overlayFade) overlayFade->Darken();
    ShowPanel(locationServicesOffWindow);
}

void KestravaUIManager::LocationPermissionAllow_OnTap() {
    // The request is made only if a location service exists; the window closes either way.
    if (Net::LocationService::instance) Net::LocationService::instance->RequestPermission();
    CloseOverlay();
}

// Refusing only closes the overlay; nothing is passed on to the location service.
void KestravaUIManager::LocationPermissionDeny_OnTap() { CloseOverlay(); }
void KestravaUIManager::HideLocationServicesOffWindow() { CloseOverlay(); }

// ---- web pages ------------------------------------------------------------------------

void KestravaUIManager::OpenPage(const std::string& url, const std::string& title) {
    // A lone "/" counts as unset too, since it names no page.
    if (url.empty() || url == "/") {
        Warn("No address is set for the page \"{}\"; it is not opened", title);
        return;
    }
    if (webViewController)
        webViewController->OpenURL(url, title);
    else
        Warn("No web view controller beside the overlay; \"{}\" not opened", title);
}

void KestravaUIManager::SignInPanel_CreateAccountButton_OnTap() { OpenPage(createAccountWebLink, "CREATE ACCOUNT"); }
void KestravaUIManager::ForgotPasswordButton_OnTap() { OpenPage(changePasswordWebLink, "FORGOT PASSWORD"); }
void KestravaUIManager::ProfileButton_OnTap() {
    // Has to be tested before the parts are joined: the token and query would make the address
    // non-empty, and OpenPage would no longer notice that the link is missing.
    if (profileWebLink.empty()) return OpenPage("", "KESTRAVA PROFILE");
    OpenPage(profileWebLink + WebComms::accessToken + profileQueryString, "KESTRAVA PROFILE");
}
void KestravaUIManager::BadgeButton_OnTap() {
    if (profileWebLink.empty()) return OpenPage("", "BADGES");
    // Same page as the profile button, but with the query that Start builds from the game's id
    // when none is set.
    OpenPage(profileWebLink + WebComms::accessToken + badgeQueryString, "BADGES");
}
void KestravaUIManager::ArcadeButton_OnTap() { OpenPage(gamesWebLink, "KESTRAVA GAMES"); }

// ---- certificate e-mail ---------------------------------------------------------------

void KestravaUIManager::ShowEmailCertificateChickenbox() {
    // Uses windowFade rather than overlayFade, so the panel underneath stays open and is covered
    // as well.
    if (windowFade) windowFade->Darken();
    if (emailCertificateChickenboxMessage) emailCertificateChickenboxMessage->SetKey("Email1");
    ShowPanel(emailCertificateChickenbox);
}

void KestravaUIManager::HideEmailCertificateChickenbox() {
    if (windowFade) windowFade->Undarken();
    HidePanel(emailCertificateChickenbox);
}

void KestravaUIManager::SendEmailCertificateButton_OnClick() {
    WebComms::SendCertificateEmail(CurrentTrellan::emailAddr, CurrentTrellan::firstName, CurrentTrellan::trid);
    // Only the question is hidden. windowFade stays dark for the notification that
    // EmailSentSuccessfully or EmailFailed shows; HideWindows or CloseOverlay lifts it.
    HidePanel(emailCertificateChickenbox);
}

void KestravaUIManager::SendEmailCertificateButtonAll_OnClick() {
    WebComms::SendCertificateEmailAll(CurrentTrellan::emailAddr, CurrentTrellan::firstName, CurrentTrellan::trid);
    HidePanel(emailCertificateChickenbox);
}

// Success and failure share one notification window, so both marker objects are set each time;
// otherwise the mark from an earlier attempt could remain.
void KestravaUIManager::EmailSentSuccessfully() {
    SetActive(emailSuccessObject, true);
    SetActive(emailFailObject, false);
    if (emailCertificateNotificationMessage) emailCertificateNotificationMessage->SetKey("Email2");
    ShowPanel(emailCertificateNotification);
    HidePanel(emailCertificateChickenbox);
}

void KestravaUIManager::EmailFailed() {
    SetActive(emailSuccessObject, false);
    SetActive(emailFailObject, true);
    ShowPanel(emailCertificateNotification);
    HidePanel(emailCertificateChickenbox);
}

// ---- button bindings ------------------------------------------------------------------

void RegisterKestravaUIManagerOperations() {
    // Makes the button methods available under fixed names. A name here must match the one a
    // button uses, and a method must take no arguments and return nothing to fit the list. A new
    // button handler needs its own entry.
    auto& operations = engine::OperationRegistry::Get();
    using M = KestravaUIManager;
    for (const auto& [name, method] : std::initializer_list<std::pair<const char*, void (M::*)()>>{
             {"MainButton_OnTap", &M::MainButton_OnTap},
             {"LoginButton_OnTap", &M::LoginButton_OnTap},
             {"SignOutButton_OnTap", &M::SignOutButton_OnTap},
             {"SignInPrompt_SignInButton_OnTap", &M::SignInPrompt_SignInButton_OnTap},
             {"SignInPrompt_CreateAccountButton_OnTap", &M::SignInPrompt_CreateAccountButton_OnTap},
             {"SignInPanel_CreateAccountButton_OnTap", &M::SignInPanel_CreateAccountButton_OnTap},
             {"ForgotPasswordButton_OnTap", &M::ForgotPasswordButton_OnTap},
             {"ProfileButton_OnTap", &M::ProfileButton_OnTap},
             {"BadgeButton_OnTap", &M::BadgeButton_OnTap},
             {"ArcadeButton_OnTap", &M::ArcadeButton_OnTap},
             {"ShowEmailCertificateChickenbox", &M::ShowEmailCertificateChickenbox},
             {"HideEmailCertificateChickenbox", &M::HideEmailCertificateChickenbox},
             {"SendEmailCertificateButton_OnClick", &M::SendEmailCertificateButton_OnClick},
             {"SendEmailCertificateButtonAll_OnClick", &M::SendEmailCertificateButtonAll_OnClick},
             {"LocationPermissionAllow_OnTap", &M::LocationPermissionAllow_OnTap},
             {"LocationPermissionDeny_OnTap", &M::LocationPermissionDeny_OnTap},
             {"HideLocationServicesOffWindow", &M::HideLocationServicesOffWindow},
             {"Darkener_OnTap", &M::Darkener_OnTap},
             {"WindowDarkener_OnTap", &M::WindowDarkener_OnTap},
             {"CloseOverlay", &M::CloseOverlay},
             {"HideSignInPrompt", &M::HideSignInPrompt},
             {"HideLockedWarningPrompt", &M::HideLockedWarningPrompt},
             {"NagUserToSignUp", &M::NagUserToSignUp},
             {"ShowLockedWarningPrompt", &M::ShowLockedWarningPrompt},
             {"HideSignInError", &M::HideSignInError},
             {"ShowOfflineBronzeBadge", &M::ShowOfflineBronzeBadge},
             {"BadgePopupContinueButton_OnTap", &M::BadgePopupContinueButton_OnTap},
         })
        operations.Add(name, method);
}

}  // namespace Orvane::Kestrava
