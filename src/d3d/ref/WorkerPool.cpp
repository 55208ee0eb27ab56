#include "d3d/ref/WorkerPool.h"

#include <algorithm>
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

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

void WorkerPool::RunParts(UINT partCount, PartFunction function, const void* context) {
    if (m_threads.empty() || partCount <= 1) {
        for (UINT part = 0; part < partCount; ++part) {
            function(context, part);
        }
        return;
    }
    const UINT helpers = std::min(partCount - 1, static_cast<UINT>(m_threads.size()));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_function = function;
        m_context = context;
        m_partCount = partCount;
        m_nextPart.store(0);
        m_openSeats = helpers;
        m_busyWorkers = 0;
        ++m_generation;
    }
    if (helpers == m_threads.size()) {
        m_wake.notify_all();
    } else {
        for (UINT helper = 0; helper < helpers; ++helper) {
            m_wake.notify_one();
        }
    }
    TakeParts();
    // Every part has been taken: a worker that has not joined yet would find nothing to do.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_openSeats = 0;
    m_finished.wait(lock, [this] { return m_busyWorkers == 0; });
}

void WorkerPool::WorkerLoop() {
    UINT seenGeneration = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock,
                        [&] { return m_stopping || (m_openSeats > 0 && m_generation != seenGeneration); });
            if (m_stopping) {
                return;
            }
            seenGeneration = m_generation;
            --m_openSeats;
            ++m_busyWorkers;
        }
        TakeParts();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_busyWorkers == 0) {
            m_finished.notify_one();
        }
    }
}

} // namespace felvaro::ref
