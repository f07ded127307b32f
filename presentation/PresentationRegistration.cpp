#include "presentation/PresentationRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/OperationRegistry.h"
#include "presentation/CameraController.h"
#include "presentation/OnDragDetector.h"
#include "presentation/OrbitCamera.h"
#include "presentation/ScaledFollow.h"

void RegisterPresentationComponents(engine::ComponentRegistry& registry) {
    registry.Register<OrbitCamera>();
    registry.Register<OnDragDetector>();
    registry.Register<CameraController>();
    registry.Register<ScaledFollow>();

    // The camera view buttons.
    engine::OperationRegistry& operations = engine::OperationRegistry::Get();
    operations.Add("ChangeCamera", &CameraController::ChangeCamera);
    operations.Add("ResetCamera", &OrbitCamera::ResetCamera);
}
