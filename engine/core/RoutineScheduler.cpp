/*
 * Drives coroutines through a list of entries, each with a root routine and a stack of the
 * routines being awaited. Start and the two tick methods call Advance, which resumes the innermost
 * routine until one asks for a real wait and copies that wait into the entry; the ticks later
 * compare it with the shared time state. Stopping or ending an entry just marks it finished. Sweep
 * frees the marked entries, and runs only while tickDepth_ is zero.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

struct RoutineScheduler::Entry {
    RoutineId id;
    Ref<Component> host;
    // The stack keeps this member's address. Entries live behind unique_ptr, so it stays valid
    // when entries_ grows.
    Routine root;
    std::vector<Routine*> stack;  // innermost last; [0] is &root
    bool finished = false;

    // The wait the innermost routine is in.
    WaitInstruction::Kind kind = WaitInstruction::Kind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> condition;
    uint64_t startFrame = 0;
    uint64_t startFixedStep = 0;
    double startTime = 0.0;
    double startUnscaledTime = 0.0;
};

RoutineScheduler::RoutineScheduler(const TimeState& time) : time_(time) {}
RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineId RoutineScheduler::Start(Component* host, Routine routine) {
    if (!host || !routine.Valid()) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = RoutineId{nextId_++};
    entry->host = host;
    entry->root = std::move(routine);
    entry->stack.push_back(&entry->root);
    // The routine may start others while Advance runs, which can reallocate entries_; a reference
    // to the entry itself survives that.
    Entry& ref = *entry;
    entries_.push_back(std::move(entry));
    ++tickDepth_;
    Advance(ref);
    --tickDepth_;
    // Copied before Sweep, which frees the entry at once if the routine ended without waiting.
    const RoutineId id = ref.id;
    if (tickDepth_ == 0) Sweep();
    return id;
}

void RoutineScheduler::Advance(Entry& entry) {
    while (!entry.finished && !entry.stack.empty()) {
        Routine* top = entry.stack.back();
        if (!top->MoveNext()) {
            if (!top->Error().empty()) {
                Component* host = entry.host.Get();
                Log::Error("Routine on '{}' ended by an exception: {}",
                           host && host->gameObject() ? host->gameObject()->name() : std::string("?"), top->Error());
            }
            // The ended routine belongs to the awaiting routine's frame, which destroys it on
            // resuming, so its pointer must leave the stack first.
            entry.stack.pop_back();
            continue;  // resume the routine that awaited this one
        }
        const WaitInstruction& wait = top->Current();
        if (wait.kind == WaitInstruction::Kind::Nested) {
            // A nested routine that has already ended is not pushed; the loop then resumes the one
            // that awaited it.
            if (wait.nested && !wait.nested->Done()) entry.stack.push_back(wait.nested);
            continue;  // a nested routine starts at once
        }
        entry.kind = wait.kind;
        entry.seconds = wait.seconds;
        entry.condition = wait.condition;
        entry.startFrame = time_.frameCount;
        entry.startFixedStep = time_.fixedStepCount;
        entry.startTime = time_.inFixedTimeStep ? time_.fixedTime : time_.time;
        entry.startUnscaledTime = time_.unscaledTime;
        return;
    }
    entry.finished = true;
}

bool RoutineScheduler::Ready(const Entry& entry) const {
    using Kind = WaitInstruction::Kind;
    if (entry.kind == Kind::FixedStep) return false;         // resumed by TickFixedStep only
    if (time_.frameCount <= entry.startFrame) return false;  // never within the same frame
    switch (entry.kind) {
        case Kind::NextFrame:
            return true;
        case Kind::ScaledSeconds:
            // A wait of 0.5 seconds begun at time 2.0 is over in the first later frame whose time
            // is at least 2.5.
            return time_.time - entry.startTime >= entry.seconds;
        case Kind::UnscaledSeconds:
            return time_.unscaledTime - entry.startUnscaledTime >= entry.seconds;
        case Kind::Until:
            // An empty condition counts as met, because calling an empty std::function throws.
            return !entry.condition || entry.condition();
        default:
            return false;
    }
}

bool RoutineScheduler::HostAlive(const Entry& entry) const {
    Component* host = entry.host.Get();
    return host && host->gameObject() && !host->gameObject()->IsDestroyed() && host->gameObject()->activeInHierarchy();
}

void RoutineScheduler::TickFrame() {
    ++tickDepth_;
    // Routines started during this pass wait at least until the next frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = *entries_[i];
        if (entry.finished) continue;
        // Checked before Ready, so that a WaitUntil condition is not called once its host is gone.
        if (!HostAlive(entry)) {
            entry.finished = true;
            continue;
        }
        if (Ready(entry)) Advance(entry);
    }
    --tickDepth_;
    if (tickDepth_ == 0) Sweep();
}

void RoutineScheduler::TickFixedStep() {
    ++tickDepth_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = *entries_[i];
        if (entry.finished || entry.kind != WaitInstruction::Kind::FixedStep) continue;
        if (!HostAlive(entry)) {
            entry.finished = true;
            continue;
        }
        // A routine that began waiting at step count 7 is resumed when the count is 8 or more, not
        // by the step it asked in.
        if (time_.fixedStepCount > entry.startFixedStep) Advance(entry);
    }
    --tickDepth_;
    if (tickDepth_ == 0) Sweep();
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& entry : entries_)
        if (entry->id == id) entry->finished = true;
    if (tickDepth_ == 0) Sweep();
}

void RoutineScheduler::StopAll(const Component* host) {
    // Entries whose host reference tests false are marked along with those of the given host.
    for (auto& entry : entries_)
        if (entry->host.Get() == host || !entry->host) entry->finished = true;
    if (tickDepth_ == 0) Sweep();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e->id == id && !e->finished; });
}

size_t RoutineScheduler::RunningCount() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->finished; }));
}

void RoutineScheduler::Clear() {
    for (auto& entry : entries_) entry->finished = true;
    // When a routine calls this while being resumed, the entries are merely marked, and the
    // outermost pass frees them at its end.
    if (tickDepth_ == 0) Sweep();
}

void RoutineScheduler::Sweep() {
    // Coroutine frames are destroyed only here, never while one of them is running.
    std::erase_if(entries_, [](const auto& e) { return e->finished; });
}

}  // namespace engine
