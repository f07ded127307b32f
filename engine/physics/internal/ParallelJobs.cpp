#include "engine/physics/internal/ParallelJobs.h"

#include <algorithm>
#include <chrono>

namespace engine::physics_detail {

namespace {

// Below this many jobs, waking the workers costs more than they save.
constexpr size_t kMinParallelJobs = 4;
// How long a worker watches for the next batch before it sleeps.
constexpr auto kWatch = std::chrono::microseconds(200);

// The work word: batch number (bits 40-63, wrapping), job count (20-39), next job (0-19).
constexpr int kCountShift = 20;
constexpr int kBatchShift = 40;
constexpr uint64_t kFieldMask = (uint64_t(1) << kCountShift) - 1;
constexpr size_t kMaxParallelJobs = size_t(kFieldMask);

uint64_t BatchOf(uint64_t word) { return word >> kBatchShift; }
uint64_t CountOf(uint64_t word) { return (word >> kCountShift) & kFieldMask; }
uint64_t NextOf(uint64_t word) { return word & kFieldMask; }
uint64_t NextBatch(uint64_t word) { return (BatchOf(word) + 1) & ((uint64_t(1) << (64 - kBatchShift)) - 1); }

}  // namespace

ParallelJobs::ParallelJobs(unsigned workers) {
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

ParallelJobs::~ParallelJobs() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        work_.store(NextBatch(work_.load()) << kBatchShift);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

ParallelJobs& ParallelJobs::Shared() {
    static ParallelJobs pool(std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1u));
    return pool;
}

void ParallelJobs::Run(size_t count, const std::function<void(size_t)>& job) {
    if (threads_.empty() || count < kMinParallelJobs || count > kMaxParallelJobs) {
        for (size_t i = 0; i < count; ++i) job(i);
        return;
    }
    uint64_t batch = 0;
    {
        const std::lock_guard lock(mutex_);
        job_.store(&job);
        pending_.store(count);
        batch = NextBatch(work_.load());
        work_.store(batch << kBatchShift | uint64_t(count) << kCountShift);  // publishes the job above
    }
    if (sleeping_.load() > 0) wake_.notify_all();
    Drain(batch);
    while (pending_.load() != 0) std::this_thread::yield();
}

// Takes jobs of `batch` until none is left or another batch has begun.
void ParallelJobs::Drain(uint64_t batch) {
    uint64_t word = work_.load();
    for (;;) {
        if (BatchOf(word) != batch || NextOf(word) >= CountOf(word)) return;
        if (!work_.compare_exchange_weak(word, word + 1)) continue;  // `word` now holds the current value
        (*job_.load())(size_t(NextOf(word)));
        pending_.fetch_sub(1);
        word = work_.load();
    }
}

void ParallelJobs::Work() {
    uint64_t seen = 0;
    for (;;) {
        const auto watchUntil = std::chrono::steady_clock::now() + kWatch;
        while (BatchOf(work_.load()) == seen && std::chrono::steady_clock::now() < watchUntil)
            std::this_thread::yield();
        {
            std::unique_lock lock(mutex_);
            if (BatchOf(work_.load()) == seen) {
                ++sleeping_;
                wake_.wait(lock, [&] { return BatchOf(work_.load()) != seen; });
                --sleeping_;
            }
            if (stop_) return;
            seen = BatchOf(work_.load());
        }
        Drain(seen);
    }
}

}  // namespace engine::physics_detail
