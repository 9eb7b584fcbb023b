// In a process of its own, where nothing has run on OpenCV's workers yet: once the editor's window
// content exists, picture work done with almost no memory to spare finds every worker thread it
// needs already running. The pool here (TBB) ends the process when it cannot start a thread, so a
// thread left to start under a memory shortage would end the editor instead of a message saying so.

#include "EditorContentFixture.h"

#include "pictures/RowBands.h"
#include "tests/support/AddressSpaceLimit.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
int threadsInProcess()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

// Band work that keeps every worker busy for a while without allocating anything.
long long busyBands (int rows)
{
    std::atomic<long long> sum { 0 };

    forEachRowBand (4096, rows, [&sum] (int firstRow, int endRow) {
        long long local = 0;

        for (int row = firstRow; row < endRow; ++row)
            for (int i = 0; i < 20000; ++i)
                local += (row ^ i) & 7;

        sum += local;
    });

    return sum.load();
}
} // namespace

// Builds the editor's content while every core is busy with other work, as on a loaded machine,
// where the pool's workers are slow to take up the content's first picture work.
class PictureWorkWithoutMemory : public EditorContentFixture
{
protected:
    void SetUp() override
    {
        std::atomic<bool> busy { true };
        std::vector<std::thread> otherWork;

        for (unsigned i = 0; i < 2 * std::max (1u, std::thread::hardware_concurrency()); ++i)
            otherWork.emplace_back ([&busy] { while (busy.load (std::memory_order_relaxed)) {} });

        EditorContentFixture::SetUp();
        busy = false;

        for (auto& t : otherWork)
            t.join();
    }
};

TEST_F (PictureWorkWithoutMemory, NeedsNoNewThreadOnceTheEditorIsUp)
{
    const auto threadsAtStart = threadsInProcess();
    EXPECT_GE (threadsAtStart, cv::getNumThreads()) << "the message thread and a worker for every other core";

    long long sum = 0;
    {
        const AddressSpaceLimit limit (megabytes (4));
        ASSERT_TRUE (limit.active);

        for (int round = 0; round < 20; ++round)
            sum += busyBands (2048);
    }

    EXPECT_EQ (sum, 20 * busyBands (2048));
    EXPECT_EQ (threadsInProcess(), threadsAtStart);
}
