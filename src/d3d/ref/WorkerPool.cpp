#include "d3d/ref/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

namespace felvaro::ref {

WorkerPool::WorkerPool(UINT workerCount) {
    m_threads.reserve(workerCount);
    for (UINT index = 0; index < workerCount; ++index) {
        // The standard library reports a thread that cannot be started only by throwing; the pool then
        // makes do with the threads it has (in the end the caller alone).
        try {
            m_threads.emplace_back([this] { WorkerLoop(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    m_stopping.store(true);
    m_generation.fetch_add(1);
    m_generation.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

namespace {

// How long a worker looks out for the next job, and the caller for the workers to finish, before
// sleeping: longer than the gaps between the stages of one draw, short enough to cost little CPU.
constexpr auto SpinTime = std::chrono::microseconds(50);

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until done() or SpinTime has passed; whether done() came true.
template <typename Done> bool SpinUntil(const Done& done) {
    const auto deadline = std::chrono::steady_clock::now() + SpinTime;
    for (;;) {
        for (int round = 0; round < 64; ++round) {
            if (done()) {
                return true;
            }
            Relax();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
}

} // namespace

UINT WorkerPool::ConfiguredWorkerCount() {
    return WorkerCountFor(std::getenv("FELVARO_THREADS"), std::thread::hardware_concurrency());
}

UINT WorkerPool::WorkerCountFor(const char* threadsSetting, UINT cores) {
    if (threadsSetting != nullptr && *threadsSetting >= '0' && *threadsSetting <= '9') {
        char* end = nullptr;
        const unsigned long threads = std::strtoul(threadsSetting, &end, 10);
        if (*end == '\0' && threads >= 1 && threads <= MaxThreads) {
            return static_cast<UINT>(threads) - 1;
        }
    }
    return std::min(std::max(1u, cores), 16u) - 1;
}

void WorkerPool::TakeParts() {
    for (UINT part = m_nextPart.fetch_add(1); part < m_partCount; part = m_nextPart.fetch_add(1)) {
        m_function(m_context, part);
    }
}

bool WorkerPool::TakeSeat() {
    int seats = m_openSeats.load();
    while (seats > 0) {
        if (m_openSeats.compare_exchange_weak(seats, seats - 1)) {
            return true;
        }
    }
    return false;
}

// Opening the seats publishes the job; closing them after the caller's own parts keeps late workers
// out, and only the workers already counted as busy are waited for.
void WorkerPool::RunParts(UINT partCount, PartFunction function, const void* context) {
    if (m_threads.empty() || partCount <= 1) {
        for (UINT part = 0; part < partCount; ++part) {
            function(context, part);
        }
        return;
    }
    m_function = function;
    m_context = context;
    m_partCount = partCount;
    m_nextPart.store(0);
    m_openSeats.store(static_cast<int>(std::min(partCount - 1, static_cast<UINT>(m_threads.size()))));
    m_generation.fetch_add(1);
    m_generation.notify_all();
    TakeParts();
    m_openSeats.store(0);
    AwaitIdleWorkers();
}

void WorkerPool::AwaitIdleWorkers() {
    if (SpinUntil([this] { return m_busyWorkers.load() == 0; })) {
        return;
    }
    for (UINT busy = m_busyWorkers.load(); busy != 0; busy = m_busyWorkers.load()) {
        m_busyWorkers.wait(busy);
    }
}

// A worker counts itself busy before it tries for a seat, so a caller that has closed the seats and sees
// no busy worker knows that none will still read its job.
void WorkerPool::WorkerLoop() {
    UINT seenGeneration = 0;
    for (;;) {
        if (!SpinUntil([&] { return m_generation.load() != seenGeneration; })) {
            m_generation.wait(seenGeneration);
        }
        seenGeneration = m_generation.load();
        if (m_stopping.load()) {
            return;
        }
        m_busyWorkers.fetch_add(1);
        if (TakeSeat()) {
            TakeParts();
        }
        if (m_busyWorkers.fetch_sub(1) == 1) {
            m_busyWorkers.notify_one();
        }
    }
}

} // namespace felvaro::ref
