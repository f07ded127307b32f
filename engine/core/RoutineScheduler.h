#pragma once
// Runs routines on host components. Each frame (after the updates) it resumes the
// routines whose waits are over; after each physics step it resumes those waiting for
// it. A routine ends silently when its host is destroyed or its object deactivated.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
struct TimeState;

struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time);
    ~RoutineScheduler();

    // Runs the routine up to its first wait at once, then keeps it going on `host`.
    RoutineId Start(Component* host, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component* host);
    bool IsRunning(RoutineId id) const;

    void TickFrame();      // once per frame, after the per-frame updates
    void TickFixedStep();  // after each physics step
    void Clear();          // drops every routine (scene teardown, shutdown)

    size_t RunningCount() const;

private:
    struct Entry;
    void Advance(Entry& entry);
    bool Ready(const Entry& entry) const;
    bool HostAlive(const Entry& entry) const;
    void Sweep();

    const TimeState& time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t nextId_ = 1;
    int tickDepth_ = 0;  // > 0 while routines are being resumed: frames are freed later
};

}  // namespace engine
