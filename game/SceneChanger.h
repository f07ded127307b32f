#pragma once
// The cover of every scene: opaque while the scene starts, cleared a second later, closed
// again before the next scene loads. Its fade-and-load waits in scaled time.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"

class SceneChanger final : public engine::Behaviour {
    TESSVALE_COMPONENT(SceneChanger)
public:
    static engine::Ref<SceneChanger> instance;

    engine::Ref<engine::TweenAlpha> fade;  // forward clears the cover, backward closes it
    std::string nextScene;
    int nextSceneIndex = 0;
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    void LoadScene(const std::string& scene);
    void LoadScene(int index);
    void FadeOut();
    void FadeIn();

    // Through the live scene changer's fade, or at once when the scene has none.
    static void Change(const std::string& scene);

private:
    engine::Routine FadeAndLoadScene();
    engine::Routine FadeWithIndex();
    float FadeDuration() const { return fade ? fade->duration : 0.0f; }
    bool registered_ = false;
};
