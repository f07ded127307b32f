#pragma once
// A headless player for the shipped scenes: taps interface elements by their scene path
// through the input system's touches, presses keys and moves the gamepad sticks, and steps a
// fixed clock until something happens.

#include <functional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/GlobalData.h"
#include "game/SceneChanger.h"
#include "game/tests/GameTestSupport.h"

class SceneWalkTest : public GameTest {
protected:
    static constexpr double kFrame = 0.02;

    void SetUp() override {
        input = &engine().AddSubsystem<engine::InputSystem>();
        engine().AddSubsystem<engine::EventSystem>();
        engine().AddSubsystem<engine::PhysicsWorld>();
        engine().scenes().LoadBuildList();
        GlobalData::Reset();
        GlobalData::sawAdThisGame = false;
    }

    bool Open(const std::string& scene) { return engine().scenes().LoadSceneNow(scene); }
    std::string SceneName() { return engine().scenes().activeScene()->name; }

    // Touches the centre of the element at `path` and lifts the finger on the next frame;
    // false when there is no such active element.
    bool Tap(const std::string& path) {
        engine::GameObject* object = engine::GameObject::Find(path);
        if (!object || !object->activeInHierarchy()) return false;
        auto* rect = object->GetComponent<engine::RectTransform>();
        if (!rect) return false;
        const engine::Vector2 at = rect->ScreenPivot();
        input->InjectTouch(1, at, true);
        Step(1, kFrame);
        input->InjectTouch(1, at, false);
        Step(1, kFrame);
        return true;
    }

    void PressKey(engine::KeyCode key) {
        input->InjectKey(key, true);
        Step(1, kFrame);
        input->InjectKey(key, false);
        Step(1, kFrame);
    }

    // Holds a gamepad axis at `value` for `seconds`, then lets it go.
    void HoldAxis(const std::string& axis, float value, double seconds) {
        input->InjectGamepadAxis(axis, value);
        StepSeconds(seconds, kFrame);
        input->InjectGamepadAxis(axis, 0.0f);
        Step(1, kFrame);
    }

    // Steps until `done` holds; the seconds it took, or -1 after `limit` seconds.
    double StepUntil(const std::function<bool()>& done, double limit) {
        for (int frame = 0; double(frame) * kFrame <= limit; ++frame) {
            if (done()) return double(frame) * kFrame;
            Step(1, kFrame);
        }
        return -1.0;
    }
    double StepUntilScene(const std::string& scene, double limit = 3.0) {
        return StepUntil([&] { return SceneName() == scene; }, limit);
    }

    // The alpha of the scene's cover (1 opaque, 0 clear).
    float CoverAlpha() {
        SceneChanger* changer = SceneChanger::instance.Get();
        return changer && changer->canvasGroup ? changer->canvasGroup->alpha : -1.0f;
    }
    // A scene opens covered and the cover clears about a second later.
    void ExpectCoverOpensAndClears(const std::string& scene) {
        EXPECT_EQ(CoverAlpha(), 1.0f) << scene << " opens covered";
        const double cleared = StepUntil([&] { return CoverAlpha() == 0.0f; }, 3.0);
        EXPECT_GT(cleared, 0.9) << scene;
        EXPECT_LT(cleared, 1.8) << scene;
    }

    // The intro's full-screen sponsor ad (the overlay's) and its close button.
    static constexpr const char* kFullScreenAd =
        "KestravaOverlay/KestravaCanvas/KestravaContainer/SponsorAds/FullScreenAd_A";
    bool CloseFullScreenAd() {
        StepSeconds(0.5, kFrame);  // the window fades in
        return Tap(std::string(kFullScreenAd) + "/CloseButton");
    }

    engine::InputSystem* input = nullptr;
};
