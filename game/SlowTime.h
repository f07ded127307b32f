#pragma once
// The end-of-level slow-down: the time scale falls from 1 to 0.01 at 2 per second of real
// time and stays there. Run it on the behaviour that ends the level.

#include "engine/core/Routine.h"

engine::Routine SlowTimeToCrawl();
