#pragma once
// Runs a batch of independent jobs on a few worker threads and the calling thread, and
// returns once all are done. Jobs are handed out in any order to whichever thread is free,
// so a job must write only its own result: then the outcome never depends on the timing.
// Batches come in quick succession in a headless run (every physics step), so a worker that has
// finished one watches for the next for a while before it sleeps; once batches come slower
// (a windowed game's one step a frame) it watches only briefly.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::physics_detail {

class ParallelJobs {
public:
    explicit ParallelJobs(unsigned workers);
    ~ParallelJobs();
    ParallelJobs(const ParallelJobs&) = delete;
    ParallelJobs& operator=(const ParallelJobs&) = delete;

    // The process's pool: up to three workers, fewer on a machine with fewer cores.
    static ParallelJobs& Shared();

    // Calls job(0) .. job(count - 1), each once. Small batches run on the calling thread alone.
    void Run(size_t count, const std::function<void(size_t)>& job);
    unsigned workers() const { return unsigned(threads_.size()); }

private:
    void Work();
    void Drain(uint64_t batch);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // The batch's number, its job count and its next job to hand out, in one word, so that a
    // worker late from one batch can never take a job of the next (see ParallelJobs.cpp).
    std::atomic<uint64_t> work_{0};
    std::atomic<const std::function<void(size_t)>*> job_{nullptr};
    std::atomic<size_t> pending_{0};  // jobs of the batch not finished yet
    std::atomic<unsigned> sleeping_{0};
    // Whether this batch came soon after the last: then workers watch long for the next.
    std::atomic<bool> quick_{true};
    std::chrono::steady_clock::time_point lastRun_;  // the calling thread's
    bool stop_ = false;                              // under the mutex
};

}  // namespace engine::physics_detail
