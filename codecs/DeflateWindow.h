#pragma once
// The part of the data before a band that deflate's matches can reach back into.

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The most bytes before a band that matches can reach back into.
constexpr std::size_t deflateWindowBytes = 32768;

struct DeflateWindow
{
    const std::uint8_t* data;
    std::size_t size;
};

// The last deflateWindowBytes (or fewer) of the `historySize` bytes at `history`.
inline DeflateWindow windowBefore (const std::uint8_t* history, std::size_t historySize)
{
    const auto used = std::min (historySize, deflateWindowBytes);
    return { history + historySize - used, used };
}
