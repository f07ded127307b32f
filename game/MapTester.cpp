/*
 * Plays a single level outside the normal game so that it can be tried and graded. Start slows the
 * game, chooses the level and runs StartSequence, which places the dozer, brings the level in and
 * then restores normal speed. After that, Update listens for the key that grades a task and shows
 * the result.
 */
#include "game/MapTester.h"

#include "dozer/DozerController.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "game/AudioManager.h"
#include "game/DozerSwitches.h"
#include "game/GlobalData.h"
#include "game/PlowSound.h"
#include "game/TaskBase.h"
#include "tasks/Task.h"

using namespace engine;

// Static, so it can be set before the scene with the tester loads; while it is empty the scene's
// own level is tested.
std::string MapTester::levelTemplate;

void MapTester::Reflect(FieldVisitor& v) {
    v("dozer", dozer);
    v("cameraController", cameraController);
    v("gradeText", gradeText);
}

// Returns null on failure, and the scene's own levels are removed only once the new one is known
// to be usable, so the caller can fall back on them.
LevelBase* MapTester::PutTemplateInPlace(const std::string& name) {
    auto prefab = Engine::Current().resources().Load<Prefab>("Levels/" + name);
    if (!prefab) {
        Log::Error("Map tester: no level template 'Levels/{}'; testing the scene's own level", name);
        return nullptr;
    }
    GameObject* root = Instantiate(*prefab);
    LevelBase* level = root ? root->GetComponent<LevelBase>() : nullptr;
    if (!level) {
        Log::Error("Map tester: level template 'Levels/{}' has no LevelBase at its root; testing the scene's own level", name);
        // An instance without a level is removed again, so it does not stay in the scene beside
        // the level tested instead.
        if (root) engine::Destroy(root);
        return nullptr;
    }
    for (LevelBase* own : GameObject::FindObjectsOfType<LevelBase>()) {
        if (own == level) continue;
        own->gameObject()->SetActive(false);  // out of every look-up at once
        engine::Destroy(own->gameObject());
    }
    Log::Info("Map tester: testing level '{}'", name);
    return level;
}

void MapTester::Start() {
    // Game time almost stands still while the level is set up. The sequence therefore waits in
    // real time: 0.5 seconds of scaled time would last 50.
    Time::SetTimeScale(0.01f);
    currentLevel = levelTemplate.empty() ? nullptr : PutTemplateInPlace(levelTemplate);
    if (!currentLevel) currentLevel = GameObject::FindObjectOfType<LevelBase>();
    if (!currentLevel) Log::Error("Map tester: the scene has no level");
    StartCoroutine(StartSequence());
}

Routine MapTester::StartSequence() {
    DozerController* d = dozer.Get();
    if (d) {
        SetPlowSound(d->plowControl.Get(), false);
        SetCanDrive(d, true);
    }
    if (cameraController) cameraController->interactionEnabled = true;
    if (d && currentLevel && currentLevel->dozerStartPos) {
        Transform* start = currentLevel->dozerStartPos.Get();
        d->transform()->SetPositionAndRotation(start->position(), start->rotation());
    }
    // Comes after the dozer was moved, so the camera resets with the dozer at its start position.
    if (cameraController) cameraController->ResetCamera();
    co_await WaitForSecondsRealtime(0.5);

    const float appear = currentLevel ? currentLevel->PlayLevelAppear() : 0.0f;
    PlaySound("Wind");
    Task::DeferredCall(appear, [] { PlaySound("Land"); });
    // Waits half the tween's duration plus 0.7 seconds before normal speed returns, so a tween of
    // 1 second gives 1.2. A level without a tween returns 0 and leaves just the 0.7.
    co_await WaitForSecondsRealtime(double(appear) * 0.5);
    co_await WaitForSecondsRealtime(0.7);

    Time::SetTimeScale(1.0f);
    co_await WaitForSecondsRealtime(0.3);

    PlaySound("DozerStart");
    co_await WaitForSecondsRealtime(2.2);

    // Fetched again because the dozer may have been destroyed during the waits, which would leave
    // the earlier pointer dangling.
    if ((d = dozer.Get())) {
        EngineSound(d, true);
        SetPlowSound(d->plowControl.Get(), true);
    }
    GlobalData::disablePause = false;
}

void MapTester::Update() {
    if (Input::GetKeyDown(KeyCode::C)) GradeFirstTask();
}

void MapTester::Show(const std::string& line) {
    if (gradeText) gradeText->SetText(line);
}

void MapTester::GradeFirstTask() {
    // Takes whichever task the search returns, so in a level with several tasks the others are not
    // graded here.
    TaskBase* task = GameObject::FindObjectOfType<TaskBase>();
    if (!task) {
        Log::Error("Map tester: the scene has no task to grade");
        Show("No task to grade in this level");
        return;
    }
    // Stores its result in the task's grade field, which the lines below read.
    task->CalculateGrade();
    const std::string name = GradeName(task->grade);
    Log::Info("Map tester: task {} on '{}' graded {}", task->TypeName(), task->gameObject()->name(), name);
    Show("Grade: " + name + "  (" + std::string(task->TypeName()) + ")");
}
