/*
 * Asks the scene manager for index 0 directly, leaving SceneChanger and the time scale untouched.
 */
#include "game/ReloadScene.h"

#include "engine/core/Scene.h"

void ReloadScene::Reload() { engine::Engine::Current().scenes().LoadScene(0); }
