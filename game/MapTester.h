#pragma once
// A development scene: one level with the dozer and the camera, started as a game level
// starts (slow world, arrival, engine) and never ended; C grades the level's first task and
// shows the grade on screen and in the log. The app can put a named level template in place
// of the scene's own level (`--map-tester LEVEL`).

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "game/LevelBase.h"
#include "presentation/OrbitCamera.h"

class DozerController;

class MapTester final : public engine::Behaviour {
    TESSVALE_COMPONENT(MapTester)
public:
    // Set before the scene loads: the level template ("Levels/" + name) to test instead of
    // the scene's own level. Empty: the scene's level.
    static std::string levelTemplate;

    engine::Ref<DozerController> dozer;
    engine::Ref<LevelBase> currentLevel;
    engine::Ref<OrbitCamera> cameraController;
    engine::Ref<engine::Text> gradeText;  // where the C key's grade is shown

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Grades the first task of the scene, shows and logs the grade.
    void GradeFirstTask();

private:
    engine::Routine StartSequence();
    LevelBase* PutTemplateInPlace(const std::string& name);
    void Show(const std::string& line);
};
