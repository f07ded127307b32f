/*
 * Hands the interface component types to the caller's registry in one call; the button tests run
 * it before they parse a scene, since the entries there name types such as Canvas and Button.
 */
#include "engine/ui/UiRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Tween.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
    RegisterTweenComponents(registry);  // also Text, Image, CanvasGroup
    registry.Register<Canvas>();
    registry.Register<CanvasScaler>();
    registry.Register<RectTransform>();
    registry.Register<RectMask2D>();
    registry.Register<Button>();
    registry.Register<InputField>();
    registry.Register<ScrollRect>();
}

}  // namespace engine
