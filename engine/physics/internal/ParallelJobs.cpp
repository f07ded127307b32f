#include "engine/physics/internal/ParallelJobs.h"

#include <algorithm>
#include <chrono>

#ifdef __linux__
#include <sched.h>
#endif

namespace engine::physics_detail {

namespace {

// Below this many jobs, waking the workers costs more than they save.
constexpr size_t kMinParallelJobs = 4;
// How long a worker watches for the next batch before it sleeps: long while batches follow
// each other quickly (a headless run steps back to back), short once one came later than that
// (a windowed game steps once a frame, and would pay for the watching every frame).
constexpr auto kWatch = std::chrono::microseconds(200);
constexpr auto kShortWatch = std::chrono::microseconds(20);
// Spins between looks at the clock while watching.
constexpr unsigned kSpinsPerClockRead = 32;

// The work word: batch number (bits 40-63, wrapping), job count (20-39), next job (0-19).
constexpr int kCountShift = 20;
constexpr int kBatchShift = 40;
constexpr uint64_t kFieldMask = (uint64_t(1) << kCountShift) - 1;
constexpr size_t kMaxParallelJobs = size_t(kFieldMask);

uint64_t BatchOf(uint64_t word) { return word >> kBatchShift; }
uint64_t CountOf(uint64_t word) { return (word >> kCountShift) & kFieldMask; }
uint64_t NextOf(uint64_t word) { return word & kFieldMask; }
uint64_t NextBatch(uint64_t word) { return (BatchOf(word) + 1) & ((uint64_t(1) << (64 - kBatchShift)) - 1); }

// The cores this process may run on (its affinity mask, which a `taskset` narrows), at least 1.
unsigned UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// One turn of a wait loop: mostly a pause of the core, now and then the rest of the time slice
// to whatever else wants to run (a busy machine, fewer cores than threads).
void Relax(unsigned spins) {
    if (spins % 16 == 15) {
        std::this_thread::yield();
    } else {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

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
    static ParallelJobs pool(std::min(3u, UsableCores() - 1u));
    return pool;
}

void ParallelJobs::Run(size_t count, const std::function<void(size_t)>& job) {
    if (threads_.empty() || count < kMinParallelJobs || count > kMaxParallelJobs) {
        for (size_t i = 0; i < count; ++i) job(i);
        return;
    }
    // Whether the batches come quickly enough for the workers to watch for the next one.
    const auto now = std::chrono::steady_clock::now();
    quick_.store(now - lastRun_ < kWatch);
    lastRun_ = now;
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
    for (unsigned spins = 0; pending_.load() != 0; ++spins) Relax(spins);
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
        const auto watchUntil = std::chrono::steady_clock::now() + (quick_.load() ? kWatch : kShortWatch);
        for (unsigned spins = 1; BatchOf(work_.load()) == seen &&
                                 (spins % kSpinsPerClockRead != 0 || std::chrono::steady_clock::now() < watchUntil);
             ++spins)
            Relax(spins);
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
