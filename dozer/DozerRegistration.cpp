/*
 * Hands the dozer's component types to the registry it is given, one Register call for each type,
 * so a new component class needs both its header and its own call here before this function can
 * make it known.
 */
#include "dozer/DozerRegistration.h"

#include "dozer/DozerAudio.h"
#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "dozer/JointFriction.h"
#include "dozer/Joystick.h"
#include "dozer/LimitSpeed.h"
#include "dozer/RotateControl.h"
#include "dozer/ScrollingUVs.h"
#include "dozer/SimpleBladeControl.h"
#include "dozer/VibrateModel.h"
#include "engine/core/ComponentRegistry.h"

void RegisterDozerComponents(engine::ComponentRegistry& registry) {
    registry.Register<DozerController>();
    registry.Register<DozerUserControl>();
    registry.Register<Joystick>();
    registry.Register<ScrollingUVs>();
    registry.Register<SimpleBladeControl>();
    registry.Register<RotateControl>();
    registry.Register<JointFriction>();
    registry.Register<LimitSpeed>();
    registry.Register<DozerAudio>();
    registry.Register<VibrateModel>();
}
