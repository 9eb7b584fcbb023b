#pragma once
// The median time of repeated runs of some work, for the benchmarks that print their own tables.

#include <algorithm>
#include <chrono>
#include <vector>

template <class Work>
double medianMilliseconds (int repetitions, Work&& work)
{
    std::vector<double> times;

    for (int i = 0; i < repetitions; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}
