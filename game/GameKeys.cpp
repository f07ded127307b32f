#include "game/GameKeys.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/AudioManager.h"
#include "game/DozerRescue.h"
#include "game/GlobalData.h"

using namespace engine;

void GameKeys::Update() {
    if (pausePanel && (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::P))) {
        if (paused_) {
            pausePanel->Continue();
            paused_ = false;
        } else if (!GlobalData::disablePause) {
            pausePanel->Pause();
            paused_ = true;
        }
    }
    if (pausePanel && paused_ && Input::GetKeyDown(KeyCode::R)) pausePanel->Retry();
    if (cameras) {
        const std::pair<KeyCode, const char*> views[] = {
            {KeyCode::Alpha1, "shoulder"}, {KeyCode::Alpha2, "plow"}, {KeyCode::Alpha3, "close"}, {KeyCode::Alpha4, "high"}};
        for (const auto& [key, view] : views)
            if (Input::GetKeyDown(key)) cameras->ChangeCamera(view);
    }
    // T presses a level's "Target view" button, when the level has one.
    if (Input::GetKeyDown(KeyCode::T))
        if (GameObject* view = GameObject::Find("Target View"))
            if (Transform* toggle = view->transform()->Find("Toggle"))
                if (auto* button = toggle->GetComponent<Button>(); button && button->IsActiveAndEnabled()) button->Press();
    if (Input::GetKeyDown(KeyCode::M))
        if (AudioManager* audio = AudioManager::instance.Get()) audio->ToggleMute();
    if (GameObject* help = helpPanel.Get(); help && Input::GetKeyDown(KeyCode::H)) help->SetActive(!help->activeSelf());
    if (!paused_ && Input::GetKeyDown(KeyCode::Backspace)) RescueDozer();
}
