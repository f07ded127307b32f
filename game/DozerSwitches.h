#pragma once
// Switches on the player's dozer that the game, the tutorial and the map tester share: the
// player's controls and the engine sound. Nothing happens without a dozer.

class DozerController;

void SetCanDrive(DozerController* dozer, bool canDrive);
void EngineSound(DozerController* dozer, bool on);
