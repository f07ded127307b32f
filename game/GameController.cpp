/*
 * Runs a whole game as a chain of coroutines: Start draws the levels, startRoutine loads and opens
 * one, and the end point or a fail zone closes it through EndLevel. endLevelRoutine then clears
 * the level away and either starts startRoutine again for the next index or calls EndGame, which
 * hands the results to GlobalData. The flags canFail, hitEnd and failZoneHit decide which ending
 * counts, so that a level is graded once. The grade and damage lists grow by one entry per
 * finished level and are matched to levelNames by index.
 */
#include "game/GameController.h"

#include <algorithm>
#include <numeric>

#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Resources.h"
#include "engine/core/SingleInstance.h"
#include "engine/platform/Platform.h"
#include "game/AudioManager.h"
#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "game/PlowSound.h"
#include "game/DozerSwitches.h"
#include "game/GlobalData.h"
#include "game/MusicBox.h"
#include "game/OverlayAccess.h"
#include "game/PausePanelController.h"
#include "game/SceneChanger.h"
#include "game/SlowTime.h"
#include "tasks/Task.h"

using namespace engine;

Ref<GameController> GameController::instance;
std::string GameController::onlyLevel;

// Works from the back: each pass swaps a random entry from the first n into the last of those
// places, then leaves that place alone. With four names the first pass fills index 3 and the next
// index 2. k is drawn before n drops, so an entry can also stay where it is.
void Shuffle(std::vector<std::string>& list) {
    int n = int(list.size());
    while (n > 0) {
        const int k = Random::Range(0, n);
        --n;
        std::swap(list[size_t(k)], list[size_t(n)]);
    }
}

void GameController::Reflect(FieldVisitor& v) {
    v("easyLevelNames", easyLevelNames);
    v("hardLevelNames", hardLevelNames);
    v("currentLevelText", currentLevelText);
    v("dozer", dozer);
    v("gameUITween", gameUITween);
    v("startPanelTween", startPanelTween);
    v("gradePanel", gradePanel);
    v("loadingPanel", loadingPanel);
    v("cameraController", cameraController);
}

// Looks the dozer up by object name when the reference is empty and keeps the result for later
// calls. It can still return null, when the scene has no such object or the object lacks the
// component.
DozerController* GameController::Dozer() {
    if (!dozer)
        if (GameObject* object = GameObject::Find("Dozer")) dozer = object->GetComponent<DozerController>();
    return dozer.Get();
}

void GameController::Start() {
    Application::quality().shadowDistance = 40.0f;
    // A controller that fails to claim the instance stops here with registered_ still false, so
    // its OnDestroy leaves the shared instance alone.
    if (!engine::ClaimSingleInstance(instance, this)) return;
    registered_ = true;

    GlobalData::Reset();
    currentLevelIndex = 0;
    // Game time crawls from here until startRoutine sets the scale back to 1, which is why the
    // waits in between use real time.
    Time::SetTimeScale(0.01f);

    if (gameUITween) gameUITween->PlayReverse();
    if (loadingPanel) loadingPanel->StartCoroutine(loadingPanel->ShowPanel(true));

    if (!onlyLevel.empty()) {
        easyLevelNames = {onlyLevel};
        hardLevelNames.clear();
    }
    Shuffle(easyLevelNames);
    Shuffle(hardLevelNames);
    // With 8 easy and 5 hard names, 6 and 3 are played, and 2 of each are kept as spares for
    // levels that turn out not to load. A shorter pool gives what it has.
    const size_t easy = std::min<size_t>(6, easyLevelNames.size());
    const size_t hard = std::min<size_t>(3, hardLevelNames.size());
    if (onlyLevel.empty() && (easy < 6 || hard < 3))
        Log::Error("GameController: the level pools hold {} easy and {} hard names; a game needs 6 and 3",
                   easyLevelNames.size(), hardLevelNames.size());
    levelNames.insert(levelNames.end(), easyLevelNames.begin(), easyLevelNames.begin() + long(easy));
    levelNames.insert(levelNames.end(), hardLevelNames.begin(), hardLevelNames.begin() + long(hard));
    spareEasy_.assign(easyLevelNames.begin() + long(easy), easyLevelNames.end());
    spareHard_.assign(hardLevelNames.begin() + long(hard), hardLevelNames.end());

    if (currentLevelText) {
        captionAlpha_ = currentLevelText->GetComponent<TweenAlpha>();
        captionMove_ = currentLevelText->GetComponent<TweenPosition>();
        captionScale_ = currentLevelText->GetComponent<TweenScale>();
    }
    if (captionMove_) captionMove_->ResetToBeginning();
    if (captionScale_) captionScale_->ResetToBeginning();

    // The delayed call holds a Ref and tests it, since the controller may be gone by the time the
    // second has passed.
    Ref<GameController> self(this);
    Task::DeferredCall(1.0f, [self] {
        if (self) self->StartGame_OnClick();
    });

    HideOverlayMainButton();
    if (MusicBox* music = MusicBox::instance.Get()) music->FadeOut();
}

void GameController::OnDestroy() {
    if (registered_ && instance.Get() == this) instance.Reset();
}

void GameController::StartGame_OnClick() {
    if (levelNames.empty()) {
        Log::Error("GameController: no levels to play");
        return;
    }
    StartCoroutine(startRoutine());
    if (startPanelTween) startPanelTween->PlayReverse();
}

// Opens the level at currentLevelIndex. The loop repeats with the same index until a level loads,
// because ReplaceUnplayableLevel puts another name in that place or closes the gap. Only then is
// the dozer placed, the level revealed and the control given to the player.
Routine GameController::startRoutine() {
    while (true) {
        if (Dozer()) SetPlowSound(Dozer()->plowControl.Get(), false);
        if (currentLevelText)
            currentLevelText->SetText(fmt::format("Level {} of {}", currentLevelIndex + 1, levelNames.size()));
        if (captionAlpha_) captionAlpha_->Play(true, true);
        if (gradePanel) co_await gradePanel->HidePanel();

        co_await loadLevel(levelNames[size_t(currentLevelIndex)]);
        if (currentLevel) break;
        ReplaceUnplayableLevel();
        // True when the dropped level was the last: at index 8 of 9 names, the drop leaves 8
        // names, and the game ends with the levels graded so far.
        if (size_t(currentLevelIndex) >= levelNames.size()) {
            currentLevelIndex = 0;
            EndGame();
            co_return;
        }
    }

    if (DozerController* d = Dozer()) {
        if (Transform* start = currentLevel->dozerStartPos.Get())
            d->transform()->SetPositionAndRotation(start->position(), start->rotation());
        else
            Log::Warn("Level '{}' has no dozerStartPos; the dozer stays where it is", currentLevel->name());
        d->ResetPlow();
    } else {
        Log::Error("GameController: the scene has no dozer");
    }
    if (cameraController) cameraController->ResetCamera();
    co_await WaitForSecondsRealtime(0.5);

    // The returned duration times the landing effects, and the wait below ends 0.6 seconds
    // earlier: a duration of 2 waits 1.4 seconds. Durations under 0.6 give no wait instead of a
    // negative one.
    const float d = currentLevel->PlayLevelAppear();
    Ref<GameController> self(this);
    Task::DeferredCall(d, [self] {
        if (!self) return;
        PlaySound("Land");
        if (DozerController* d = self->Dozer()) {
            if (d->landingParticlesLeft) d->landingParticlesLeft->Play();
            if (d->landingParticlesRight) d->landingParticlesRight->Play();
        }
    });
    PlaySound("Wind");
    if (loadingPanel) loadingPanel->StartCoroutine(loadingPanel->HidePanel());
    co_await WaitForSecondsRealtime(std::max(0.0, double(d) - 0.6));

    if (captionMove_) captionMove_->Play(true, true);
    if (captionScale_) captionScale_->Play(true, true);
    co_await WaitForSecondsRealtime(0.5);

    // The world runs at normal speed from here, but the level opens only 2.5 seconds later, when
    // StartLevel sets canFail; until then neither ending counts.
    Time::SetTimeScale(1.0f);
    co_await WaitForSecondsRealtime(0.3);

    PlaySound("DozerStart");
    co_await WaitForSecondsRealtime(2.2);

    if (gameUITween) gameUITween->PlayForward();
    if (cameraController) cameraController->interactionEnabled = true;
    EngineSound(Dozer(), true);
    StartLevel();
}

// Leaves currentLevelIndex alone, so the caller tries the same place again. Each call uses up a
// spare or removes a level name, so the caller's retries must come to an end.
void GameController::ReplaceUnplayableLevel() {
    const bool easy = currentLevelIndex < 6;
    std::vector<std::string>& spare = easy ? spareEasy_ : spareHard_;
    const std::string failed = levelNames[size_t(currentLevelIndex)];
    if (!spare.empty()) {
        levelNames[size_t(currentLevelIndex)] = spare.front();
        spare.erase(spare.begin());
        Log::Error("GameController: level '{}' cannot be played; taking '{}' instead", failed, levelNames[size_t(currentLevelIndex)]);
    } else {
        levelNames.erase(levelNames.begin() + currentLevelIndex);
        Log::Error("GameController: level '{}' cannot be played and its pool has no other; the game goes on with {} levels",
                   failed, levelNames.size());
    }
}

// Reports its result through currentLevel, which is null if the prefab did not load or has no
// LevelBase at its root. The name is passed by value because it is still needed after the
// coroutine has been suspended, when a referenced string might have changed.
Routine GameController::loadLevel(std::string name) {
    Resources& resources = Engine::Current().resources();
    resources.UnloadUnusedAssets();
    auto request = resources.LoadAsync<Prefab>("Levels/" + name);
    while (!request->isDone()) co_await NextFrame();
    currentLevel = nullptr;
    auto prefab = request->asset();
    if (!prefab) co_return;  // the resource layer has logged why
    GameObject* root = Instantiate(*prefab);
    LevelBase* level = root ? root->GetComponent<LevelBase>() : nullptr;
    if (!level) {
        Log::Error("GameController: level template 'Levels/{}' has no LevelBase at its root", name);
        // The instance already exists at this point, so it is destroyed before a replacement level
        // is loaded.
        if (root) engine::Destroy(root);
        co_return;
    }
    currentLevel = level;
    co_await WaitForSecondsRealtime(0.1);  // the level's own start-up (task discovery)
}

void GameController::StartLevel() {
    failZoneHit = false;
    canFail = true;
    if (Dozer()) SetPlowSound(Dozer()->plowControl.Get(), true);
    hitEnd = false;
    SetCanDrive(Dozer(), true);
    GlobalData::disablePause = false;
}

void GameController::HideGameUI() {
    if (gameUITween) gameUITween->PlayReverse();
}

void GameController::HidePausePanel() {
    if (auto* panel = GameObject::FindObjectOfType<PausePanelController>(true)) panel->Hide();
}

void GameController::EndPointHit() {
    // After a fail zone the level is already on its way to Failed: the end point counts
    // for nothing then, so the level is recorded once. Nor does it count before the level
    // opens (canFail is set from StartLevel to the end).
    if (hitEnd || failZoneHit || !canFail || !currentLevel) return;
    HideGameUI();
    if (cameraController) cameraController->interactionEnabled = false;
    SetCanDrive(Dozer(), false);
    GlobalData::disablePause = true;
    HidePausePanel();

    canFail = false;
    hitEnd = true;
    EngineSound(Dozer(), false);

    StartCoroutine(SlowTimeToCrawl());
    // The level is closed before this class's own EndLevel runs, since that reads the grade and
    // the damage from it.
    currentLevel->EndLevel(false);
    EndLevel();
}

void GameController::FailZoneHit() {
    if (failZoneHit || !canFail) return;
    // Set at once, while the grading comes two seconds later: in that gap it blocks both a second
    // fail zone and the end point.
    failZoneHit = true;
    Log::Info("Level {} '{}': the dozer fell into a fail zone", currentLevelIndex + 1, levelNames[size_t(currentLevelIndex)]);
    SetCanDrive(Dozer(), false);
    HideGameUI();
    GlobalData::disablePause = true;
    HidePausePanel();
    PlaySound("Fail");

    if (cameraController) {
        cameraController->interactionEnabled = false;
        cameraController->transform()->SetParent(nullptr, true);  // watch the dozer fall
    }
    EngineSound(Dozer(), false);

    Ref<GameController> self(this);
    Task::DeferredCall(2.0f, [self] {
        // The level is tested as well as the controller, because the code below uses it without
        // another check.
        if (!self || !self->currentLevel) return;
        self->StartCoroutine(SlowTimeToCrawl());
        self->currentLevel->EndLevel(true);
        self->EndLevel();
    });
}

// Records the result before the closing sequence starts, as that destroys the level. Names of
// unplayable levels are removed before they get a grade, so entry i of the grades and damages
// belongs to levelNames[i].
void GameController::EndLevel() {
    Grade g = currentLevel->GetGrade();
    const int damage = currentLevel->DamageLevel;
    g = ApplyDamagePenalty(g, damage);
    levelGrades.push_back(g);
    levelDamages.push_back(damage);
    Log::Info("Level {} '{}' ends: {} with damage {}", currentLevelIndex + 1, levelNames[size_t(currentLevelIndex)],
              GradeName(g), damage);
    StartCoroutine(endLevelRoutine());
    // Counts the grade after the damage penalty, so a level whose Perfect was lowered by damage is
    // not included.
    if (g == Grade::Perfect) ++GlobalData::perfectScores;
    if (gradePanel) gradePanel->Set(GradeName(g), damage > 0);
}

// Waits until the grade panel is shown before it destroys the level, and unloads assets only after
// that, when the level no longer holds them.
Routine GameController::endLevelRoutine() {
    HideGameUI();
    if (currentLevel) currentLevel->PlayLevelHide();
    if (captionAlpha_) captionAlpha_->PlayReverse();
    PlaySound("Wind");
    co_await WaitForSecondsRealtime(0.8);

    if (gradePanel) co_await gradePanel->ShowPanel(false);
    co_await WaitForSecondsRealtime(0.5);

    if (currentLevel) engine::Destroy(currentLevel->gameObject());
    co_await WaitForSecondsRealtime(1.0);

    Engine::Current().resources().UnloadUnusedAssets();
    if (captionMove_) captionMove_->ResetToBeginning();
    if (captionScale_) captionScale_->ResetToBeginning();
    ++currentLevelIndex;

    // The index has already moved on: after the first of nine levels it is 1 and the next one
    // starts, after the ninth it is 9 and the game ends.
    if (size_t(currentLevelIndex) < levelNames.size()) {
        if (loadingPanel) loadingPanel->StartCoroutine(loadingPanel->ShowPanel(true));
        co_await WaitForSecondsRealtime(0.5);
        StartCoroutine(startRoutine());
    } else {
        currentLevelIndex = 0;
        EndGame();
    }
}

// Fills GlobalData before asking for the scene change, so the results are in place when "Feedback"
// reads them.
void GameController::EndGame() {
    GlobalData::finalGrade = MeanGrade(levelGrades);
    GlobalData::finalDamage = std::accumulate(levelDamages.begin(), levelDamages.end(), 0);
    GlobalData::levelResults.clear();
    for (size_t i = 0; i < levelGrades.size() && i < levelNames.size(); ++i)
        GlobalData::levelResults.push_back({levelNames[i], levelGrades[i], levelDamages[i]});
    Log::Info("Game ends: {} with damage {}", GradeName(GlobalData::finalGrade), GlobalData::finalDamage);
    if (SceneChanger* changer = SceneChanger::instance.Get())
        changer->LoadScene("Feedback");
    else
        Engine::Current().scenes().LoadScene("Feedback");
    // Captures nothing from the controller, so it can still restore normal speed if the scene
    // change has destroyed this object.
    Task::DeferredCall(1.0f, [] { Time::SetTimeScale(1.0f); });
}
