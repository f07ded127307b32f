/*
 * Hands the dozer's blade over to painting for as long as this object lives. Start makes the first
 * attempt through TrySwitch and Update repeats it until a dozer turns up; OnDestroy reverses the
 * switch. UsePaintingBlade does the work in both directions, using the blade references that
 * TrySwitch stored, so it has no effect before a dozer with a CollisionPainter has been found.
 */
#include "terrain/PaintingBladeSwitch.h"

#include "dozer/DozerController.h"
#include "engine/core/Log.h"
#include "terrain/CollisionPainter.h"
#include "terrain/CubePlow.h"

using namespace engine;

void PaintingBladeSwitch::Reflect(FieldVisitor& v) { v("dozer", dozer); }

void PaintingBladeSwitch::Start() {
    if (!TrySwitch() && !warnedNoDozer_) {
        Log::Warn("PaintingBladeSwitch on '{}': no dozer yet; the blade switches when one arrives",
                  gameObject()->name());
        warnedNoDozer_ = true;
    }
}

// A level may be placed before the dozer (tests, tools): keep looking until it comes.
void PaintingBladeSwitch::Update() {
    if (!switched_) TrySwitch();
}

bool PaintingBladeSwitch::TrySwitch() {
    if (!dozer) dozer = GameObject::FindObjectOfType<DozerController>();
    if (!dozer) return false;
    // Set before the painter check, so a dozer without a CollisionPainter is reported once and
    // Update stops trying.
    switched_ = true;
    painter_ = dozer->GetComponentInChildren<CollisionPainter>(true);
    cutter_ = dozer->GetComponentInChildren<CubePlow>(true);
    if (!painter_) {
        Log::Error("PaintingBladeSwitch on '{}': the dozer '{}' has no CollisionPainter; the ground cannot be painted",
                   gameObject()->name(), dozer->gameObject()->name());
        return true;
    }
    UsePaintingBlade(true);
    return true;
}

void PaintingBladeSwitch::OnDestroy() {
    // painter_ is still empty if the switch never happened, and then there is nothing to undo.
    if (painter_ && dozer && !dozer->IsDestroyed()) UsePaintingBlade(false);
}

void PaintingBladeSwitch::UsePaintingBlade(bool painting) {
    CollisionPainter* painter = painter_.Get();
    CubePlow* cutter = cutter_.Get();
    DozerController* machine = dozer.Get();
    if (!painter || !machine) return;
    // The blade that stops working drops nothing: it is emptied (a level's start empties both).
    if (painting) {
        if (cutter) {
            cutter->Reset();
            cutter->SetEnabled(false);
        }
        painter->SetEnabled(true);
        machine->plowControl = painter;
    } else {
        painter->Reset();
        painter->SetEnabled(false);
        if (cutter) {
            cutter->SetEnabled(true);
            machine->plowControl = cutter;
        }
        // Restored with or without a CubePlow, so the machine does not keep a speed set during
        // painting.
        machine->m_Topspeed = machine->originalSpeed;
    }
}
