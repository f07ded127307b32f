#pragma once
// Key bindings and recordings: a recording notes the bindings it was made with, and its replay
// plays with those (kept in memory for the run), so a replay reproduces whatever bindings the
// machine replaying it has stored.

#include "engine/setup/EngineBuilder.h"

// Before the first frame of a run with a recorder or a replayer.
void PrepareRecordedBindings(engine::EngineHost& host);
