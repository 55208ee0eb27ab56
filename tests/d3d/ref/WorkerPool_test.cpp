// The worker pool: every part of a job runs exactly once, and FELVARO_THREADS sets the thread count.
#include "d3d/ref/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace felvaro::test {
namespace {

using ref::WorkerPool;

struct ThreadsCase {
    const char* Setting; // null: the variable is unset
    UINT Workers;        // on a machine of 12 cores
};

// One thread per core up to 16 by default, so 11 workers besides the caller on 12 cores.
constexpr ThreadsCase ThreadsCases[] = {
    {nullptr, 11}, {"1", 0},     {"2", 1},     {"12", 11},
    {"40", 39},    {"256", 255}, {"257", 11},  {"0", 11},
    {"-3", 11},    {"", 11},     {"four", 11}, {"4x", 11},
    {" 4", 11},    {"+4", 11},   {"4.0", 11},  {"99999999999999999999", 11},
};

TEST(WorkerPool, ThreadsSettingIsTheThreadCountOrElseIgnored) {
    for (const ThreadsCase& testCase : ThreadsCases) {
        SCOPED_TRACE(testCase.Setting != nullptr ? testCase.Setting : "(unset)");
        EXPECT_EQ(WorkerPool::WorkerCountFor(testCase.Setting, 12), testCase.Workers);
    }
}

TEST(WorkerPool, DefaultIsOneThreadPerCoreUpToSixteen) {
    EXPECT_EQ(WorkerPool::WorkerCountFor(nullptr, 0), 0u) << "an unknown core count";
    EXPECT_EQ(WorkerPool::WorkerCountFor(nullptr, 1), 0u);
    EXPECT_EQ(WorkerPool::WorkerCountFor(nullptr, 64), 15u);
    EXPECT_EQ(WorkerPool::WorkerCountFor("x", 64), 15u);
}

TEST(WorkerPool, RunsEveryPartOnceWhateverTheThreadCount) {
    for (UINT workers : {0u, 1u, 5u}) {
        SCOPED_TRACE(workers);
        WorkerPool pool(workers);
        EXPECT_EQ(pool.Concurrency(), workers + 1);
        for (UINT parts : {0u, 1u, 3u, 1000u}) {
            std::vector<std::atomic<int>> runs(parts);
            pool.Run(parts, [&](UINT part) { runs[part].fetch_add(1); });
            for (UINT part = 0; part < parts; ++part) {
                ASSERT_EQ(runs[part].load(), 1) << "part " << part << " of " << parts;
            }
        }
    }
}

} // namespace
} // namespace felvaro::test
