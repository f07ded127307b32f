#include "engine/physics/internal/ParallelJobs.h"

#include <algorithm>
#include <chrono>

namespace engine::physics_detail {

namespace {

// Below this many jobs, waking the workers costs more than they save.
constexpr size_t kMinParallelJobs = 4;
// How long a worker watches for the next batch before it sleeps.
constexpr auto kWatch = std::chrono::microseconds(200);

}  // namespace

ParallelJobs::ParallelJobs(unsigned workers) {
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

ParallelJobs::~ParallelJobs() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        work_.store(((work_.load() >> 32) + 1) << 32);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

ParallelJobs& ParallelJobs::Shared() {
    static ParallelJobs pool(std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1u));
    return pool;
}

void ParallelJobs::Run(size_t count, const std::function<void(size_t)>& job) {
    if (threads_.empty() || count < kMinParallelJobs) {
        for (size_t i = 0; i < count; ++i) job(i);
        return;
    }
    uint64_t batch = 0;
    {
        const std::lock_guard lock(mutex_);
        job_.store(&job);
        count_.store(count);
        pending_.store(count);
        batch = (work_.load() >> 32) + 1;
        work_.store(batch << 32);  // publishes the job and count above
    }
    if (sleeping_.load() > 0) wake_.notify_all();
    Drain(batch);
    while (pending_.load() != 0) std::this_thread::yield();
}

// Takes jobs of `batch` until none is left or another batch has begun.
void ParallelJobs::Drain(uint64_t batch) {
    uint64_t word = work_.load();
    for (;;) {
        if ((word >> 32) != batch || (word & 0xffffffffu) >= count_.load()) return;
        if (!work_.compare_exchange_weak(word, word + 1)) continue;  // `word` now holds the current value
        (*job_.load())(size_t(word & 0xffffffffu));
        pending_.fetch_sub(1);
        word = work_.load();
    }
}

void ParallelJobs::Work() {
    uint64_t seen = 0;
    for (;;) {
        const auto watchUntil = std::chrono::steady_clock::now() + kWatch;
        while ((work_.load() >> 32) == seen && std::chrono::steady_clock::now() < watchUntil) std::this_thread::yield();
        {
            std::unique_lock lock(mutex_);
            if ((work_.load() >> 32) == seen) {
                ++sleeping_;
                wake_.wait(lock, [&] { return (work_.load() >> 32) != seen; });
                --sleeping_;
            }
            if (stop_) return;
            seen = work_.load() >> 32;
        }
        Drain(seen);
    }
}

}  // namespace engine::physics_detail
