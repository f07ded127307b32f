/*
 * Sets the dozer's drive permission and starts or stops its engine sound, doing nothing when the
 * dozer or the component concerned is missing.
 */
#include "game/DozerSwitches.h"

#include "dozer/DozerAudio.h"
#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"

void SetCanDrive(DozerController* dozer, bool canDrive) {
    if (dozer && dozer->userControl) dozer->userControl->canDrive = canDrive;
}

void EngineSound(DozerController* dozer, bool on) {
    DozerAudio* audio = dozer ? dozer->GetComponent<DozerAudio>() : nullptr;
    if (!audio) return;
    if (on)
        audio->StartSound();
    else
        audio->StopSound();
}
