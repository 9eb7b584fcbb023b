#include "WorkerThreads.h"

#include <opencv2/core/utility.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

void startEveryWorkerThread()
{
    static std::once_flag started;

    std::call_once (started, [] {
        const int threads = cv::getNumThreads();

        if (threads <= 1)
            return;

        // One part per thread, each waiting until every part has begun: no thread can take a second
        // part, so the pool has to start all of its threads. A pool that cannot (fewer cores than it
        // says) is waited for a second at most.
        std::atomic<int> begun { 0 };
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (1);

        cv::parallel_for_ (cv::Range (0, threads), [&] (const cv::Range& parts) {
            begun += parts.end - parts.start;

            while (begun.load() < threads && std::chrono::steady_clock::now() < giveUpAt)
                std::this_thread::yield();
        }, (double) threads);
    });
}
