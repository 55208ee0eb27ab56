// Threads that share the work of large draws: a job is split into parts, and the calling thread and the
// workers take parts until none is left. A job has seats for as many workers as it has parts beyond the
// caller's, and its end waits only for the workers that took a seat in time, not for those that wake
// later. Workers look out for the next job for a short while before they sleep, so the stages of one draw
// follow each other without waking threads. The device drives it from one thread at a time.
#pragma once

#include "win32/windef.h"

#include <atomic>
#include <thread>
#include <vector>

namespace felvaro::ref {

class WorkerPool {
public:
    // workerCount threads besides the caller (0: the caller does everything).
    explicit WorkerPool(UINT workerCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that run parts at once, the caller included.
    UINT Concurrency() const { return static_cast<UINT>(m_threads.size()) + 1; }

    // Calls job(part) for every part in [0, partCount), spread over the threads; returns when all are
    // done. Parts must not depend on each other's order.
    template <typename Job> void Run(UINT partCount, const Job& job) {
        RunParts(
            partCount, [](const void* context, UINT part) { (*static_cast<const Job*>(context))(part); },
            &job);
    }

    // The number of workers the software device starts: FELVARO_THREADS - 1 when that variable holds a
    // thread count (see WorkerCountFor), else one thread per core up to 16, the caller among them.
    static UINT ConfiguredWorkerCount();
    // The workers for a FELVARO_THREADS value (null: unset) on a machine of cores cores: a whole number
    // from 1 to MaxThreads is the number of threads in all, the caller included; anything else leaves
    // the default.
    static UINT WorkerCountFor(const char* threadsSetting, UINT cores);

    static constexpr UINT MaxThreads = 256;

private:
    using PartFunction = void (*)(const void* context, UINT part);

    void RunParts(UINT partCount, PartFunction function, const void* context);
    void WorkerLoop();
    bool TakeSeat();
    void TakeParts();
    void AwaitIdleWorkers();

    std::vector<std::thread> m_threads;
    // Bumped for every job (and to stop): what sleeping workers wait on.
    std::atomic<UINT> m_generation{0};
    std::atomic<bool> m_stopping{false};
    // The job, written by the caller before it opens the seats and read by workers once they hold one.
    PartFunction m_function = nullptr;
    const void* m_context = nullptr;
    UINT m_partCount = 0;
    std::atomic<UINT> m_nextPart{0};
    std::atomic<int> m_openSeats{0};    // workers that may still join the current job
    std::atomic<UINT> m_busyWorkers{0}; // workers trying for a seat or working in one
};

} // namespace felvaro::ref
