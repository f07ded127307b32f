#include "game/GameKeys.h"

#include "dozer/ControlBindings.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "game/AudioManager.h"
#include "game/DozerRescue.h"
#include "game/HelpKeys.h"

using namespace engine;

void GameKeys::Update() {
    // The window lost the focus: pause, as a player who looked away would.
    const bool focused = Application::isFocused();
    if (pausePanel && focused_ && !focused && !pausePanel->shown()) pausePanel->Pause();
    focused_ = focused;
    if (TakingKeysForRebinding()) return;  // the bindings screen is taking this key
    const ControlBindings& keys = ControlBindings::Current();
    // The hint follows the bindings and the language, both changed on the settings screen,
    // which the pause panel opens: so when they change and when the panel goes.
    const bool paused = pausePanel && pausePanel->shown();
    if (Text* hint = helpHint.Get(); hint && (shownBindings_ != keys || (wasPaused_ && !paused))) {
        hint->SetText(HelpHintText());
        shownBindings_ = keys;
    }
    wasPaused_ = paused;
    if (pausePanel && keys.Pressed(ControlAction::Pause)) {
        if (pausePanel->shown())
            pausePanel->Continue();
        else
            pausePanel->Pause();
    } else if (pausePanel && pausePanel->shown()) {
        // The panel's buttons by key or gamepad while it is out.
        if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::GamepadSouth))
            pausePanel->Continue();
        else if (Input::GetKeyDown(KeyCode::R) || Input::GetKeyDown(KeyCode::GamepadWest))
            pausePanel->Retry();
        else if (Input::GetKeyDown(KeyCode::Q) || Input::GetKeyDown(KeyCode::GamepadBack))
            pausePanel->GoToScene("MainMenu");
        else if (keys.Pressed(ControlAction::Reset))
            pausePanel->ResetDozer();
    } else if (keys.Pressed(ControlAction::Reset)) {
        RescueDozer();
    }
    if (cameras) {
        const std::pair<KeyCode, const char*> views[] = {{KeyCode::Alpha1, "shoulder"},
                                                         {KeyCode::Alpha2, "plow"},
                                                         {KeyCode::Alpha3, "close"},
                                                         {KeyCode::Alpha4, "high"}};
        for (const auto& [key, view] : views)
            if (Input::GetKeyDown(key)) cameras->ChangeCamera(view);
    }
    // T presses a level's "Target view" button, when the level has one.
    if (Input::GetKeyDown(KeyCode::T))
        if (GameObject* view = GameObject::Find("Target View"))
            if (Transform* toggle = view->transform()->Find("Toggle"))
                if (auto* button = toggle->GetComponent<Button>(); button && button->IsActiveAndEnabled())
                    button->Press();
    if (Input::GetKeyDown(KeyCode::M))
        if (AudioManager* audio = AudioManager::instance.Get()) audio->ToggleMute();
    if (GameObject* help = helpPanel.Get(); help && keys.Pressed(ControlAction::Help)) {
        if (!help->activeSelf()) {
            ShowHelpKeys(helpText.Get());
            if (Text* title = helpTitle.Get()) title->SetText(HelpTitleText());
        }
        help->SetActive(!help->activeSelf());
    }
}
