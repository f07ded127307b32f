// The worker pool runs every job of a batch exactly once and returns only when all are done,
// however the batches follow each other and however many workers it has.
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/internal/ParallelJobs.h"

namespace {

using engine::physics_detail::ParallelJobs;

TEST(ParallelJobs, EveryJobRunsOnceBeforeTheBatchReturns) {
    for (unsigned workers : {0u, 1u, 3u}) {
        ParallelJobs pool(workers);
        EXPECT_EQ(pool.workers(), workers);
        // Batches of changing sizes back to back: a worker late from one batch must not take
        // a job of the next, nor may a batch return while one of its jobs still runs.
        for (int batch = 0; batch < 3000; ++batch) {
            const size_t count = 1 + size_t(batch * 7) % 40;
            std::vector<std::atomic<int>> runs(count);
            std::atomic<size_t> finished{0};
            pool.Run(count, [&](size_t i) {
                runs[i].fetch_add(1);
                finished.fetch_add(1);
            });
            ASSERT_EQ(finished.load(), count) << workers << " workers, batch " << batch;
            for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "job " << i << " of batch " << batch;
        }
    }
}

TEST(ParallelJobs, WorkersAsleepAfterAPauseWakeForTheNextBatch) {
    ParallelJobs pool(2);
    std::atomic<int> total{0};
    for (int round = 0; round < 3; ++round) {
        pool.Run(8, [&](size_t) { total.fetch_add(1); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // longer than the workers watch
    }
    EXPECT_EQ(total.load(), 24);
}

}  // namespace
