#pragma once

#include <string>
// What the dozer reports to the rest of the game. The level object (damage), the game
// controller (fail zones) and the blade's dirt volume (reset at a level's start) implement
// these next to their component base; the dozer finds them with the engine's component
// look-up, so it runs, and logs what it could not hand on, while they are absent.

class DamageReceiver {
public:
    virtual ~DamageReceiver() = default;
    // One damaging collision of the dozer.
    virtual void AccrueDamage() = 0;
};

class FailZoneReceiver {
public:
    virtual ~FailZoneReceiver() = default;
    // The dozer entered a fail zone.
    // `zoneName`: the trigger's object ("Drop-off" below the level, or a hole's "FailZone").
    virtual void FailZoneHit(const std::string& zoneName) = 0;
};

class ResettablePlow {
public:
    virtual ~ResettablePlow() = default;
    // The dozer was placed at a level's start: drop whatever dirt the blade carries.
    virtual void Reset() = 0;
    // Whether the blade's ground-hit sound may play (off around level starts). Blades without
    // sounds ignore it.
    virtual void AllowDigSound(bool /*on*/) {}
};
