#pragma once
// A band compressed by ISA-L's igzip at its fastest level, primed with the data before it.

#include <cstddef>
#include <cstdint>

// As compressBand (BandCompressors.h) for igzip at level 1.
std::size_t igzipBand (const std::uint8_t* data, std::size_t size, const std::uint8_t* history, std::size_t historySize,
                       bool lastBand, std::uint8_t* out, std::size_t capacity);
