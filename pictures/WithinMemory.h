#pragma once
// Running a step that needs memory and learning whether it got it. Picture memory and the heap
// report memory running out with std::bad_alloc (also from inside a band of rows, which OpenCV's
// workers hand back to the caller); OpenCV reports its own allocations failing (a matrix) as a
// cv::Exception with the code cv::Error::StsNoMem.

#include <opencv2/core.hpp>

#include <new>

// Runs `step`; true when it ran to its end, false when memory ran out on the way.
template <typename Step>
bool ranWithinMemory (Step&& step)
{
    try
    {
        step();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const cv::Exception& e)
    {
        if (e.code != cv::Error::StsNoMem)
            throw;

        return false;
    }
}
