/*
 * Makes the presentation behaviours known to the engine in two steps. The component types go into
 * the registry passed in, and the methods offered as operations go into the one that
 * OperationRegistry::Get returns, whichever component registry the caller gave. Each operation is
 * stored under a string key next to a member pointer.
 */
#include "presentation/PresentationRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/OperationRegistry.h"
#include "presentation/AutoScroll.h"
#include "presentation/CameraController.h"
#include "presentation/DisableWhileInvisible.h"
#include "presentation/FaceCamera.h"
#include "presentation/KeyPress.h"
#include "presentation/OnDragDetector.h"
#include "presentation/OrbitCamera.h"
#include "presentation/ScaledFollow.h"
#include "presentation/SetActive.h"
#include "presentation/TextureAnimator.h"
#include "presentation/TweenOnStart.h"
#include "presentation/TweenSpotLight.h"
#include "presentation/TweenToTransformPosition.h"

void RegisterPresentationComponents(engine::ComponentRegistry& registry) {
    registry.Register<OrbitCamera>();
    registry.Register<OnDragDetector>();
    registry.Register<CameraController>();
    registry.Register<ScaledFollow>();
    registry.Register<TextureAnimator>();
    registry.Register<TweenSpotLight>();
    registry.Register<TweenToTransformPosition>();
    registry.Register<TweenOnStart>();
    registry.Register<FaceCamera>();
    registry.Register<DisableWhileInvisible>();
    registry.Register<AutoScroll>();
    registry.Register<SetActive>();
    registry.Register<KeyPress>();

    // The camera view buttons.
    engine::OperationRegistry& operations = engine::OperationRegistry::Get();
    // The key is written apart from the method, so renaming the method in code leaves the key as
    // it was. Methods with an argument are accepted as well: this one takes a camera name.
    operations.Add("ChangeCamera", &CameraController::ChangeCamera);
    operations.Add("ResetCamera", &OrbitCamera::ResetCamera);
    // Panels shown and hidden by buttons, a list scrolled back to its top.
    operations.Add("True", &SetActive::True);
    operations.Add("False", &SetActive::False);
    operations.Add("Toggle", &SetActive::Toggle);
    operations.Add("ResetScroll", &AutoScroll::ResetScroll);
    operations.Add("PauseOnDrag", &AutoScroll::PauseOnDrag);
    // Play takes a bool for holding the last frame, whereas Stop takes nothing.
    operations.Add("Play", &TextureAnimator::Play);
    operations.Add("Stop", &TextureAnimator::Stop);
}
