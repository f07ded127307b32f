/*
 * Gives a replay the bindings stored in its recording, and notes the current bindings in a new
 * recording before its first frame.
 */
#include "app/RecordedBindings.h"

#include "dozer/ControlBindings.h"
#include "engine/automation/InputRecording.h"

void PrepareRecordedBindings(engine::EngineHost& host) {
    if (engine::InputReplayer* replayer = host.replayer())
        host.engine().AddSubsystem<ControlBindingsSession>(replayer->recording().bindings);
    if (engine::InputRecorder* recorder = host.recorder()) recorder->recording().bindings = CurrentBindingsText();
}
