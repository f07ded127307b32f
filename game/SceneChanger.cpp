/*
 * Covers scene changes with a fade. The first live instance claims the static reference and clears
 * its cover after the start; a load request stores its target, closes the cover, waits for the
 * tween's length and then loads.
 */
#include "game/SceneChanger.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleInstance.h"
#include "tasks/Task.h"

using namespace engine;

Ref<SceneChanger> SceneChanger::instance;

void SceneChanger::Reflect(FieldVisitor& v) {
    v("fade", fade);
    v("nextScene", nextScene);
    v("nextSceneIndex", nextSceneIndex);
}

void SceneChanger::Awake() {
    if (!engine::ClaimSingleInstance(instance, this)) return;
    registered_ = true;
    canvasGroup = GetComponentInChildren<CanvasGroup>(true);
    if (canvasGroup) canvasGroup->alpha = 1.0f;
}

// A copy that failed to claim the instance in Awake must not fade anything.
void SceneChanger::Start() {
    if (!registered_) return;
    // The deferred call may outlive this object, so it holds a reference it can test, not a bare
    // pointer.
    Ref<SceneChanger> self(this);
    Task::DeferredCall(1.0f, [self] {
        if (self) self->FadeOut();
    });
}

void SceneChanger::LoadScene(const std::string& scene) {
    nextScene = scene;
    StartCoroutine(FadeAndLoadScene());
}

void SceneChanger::LoadScene(int index) {
    nextSceneIndex = index;
    StartCoroutine(FadeWithIndex());
}

void SceneChanger::Change(const std::string& scene) {
    if (SceneChanger* changer = instance.Get())
        changer->LoadScene(scene);
    else
        Engine::Current().scenes().LoadScene(scene);
}

void SceneChanger::FadeOut() {
    if (fade) fade->Play(true, true);
}

void SceneChanger::FadeIn() {
    if (fade) fade->Play(false, true);
}

Routine SceneChanger::FadeAndLoadScene() {
    FadeIn();
    co_await WaitForSeconds(FadeDuration());
    // The name is read after the wait, so a later request made during the fade replaces the
    // target.
    Engine::Current().scenes().LoadScene(nextScene);
}

Routine SceneChanger::FadeWithIndex() {
    FadeIn();
    co_await WaitForSeconds(FadeDuration());
    Engine::Current().scenes().LoadScene(nextSceneIndex);
}
