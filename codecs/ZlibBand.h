#pragma once
// A band compressed by zlib at a level and strategy, primed with the data before it.

#include <cstddef>
#include <cstdint>

// As compressBand (BandCompressors.h) for zlib. Each thread keeps one compressor per level and strategy it used.
std::size_t zlibBand (int level, int strategy, const std::uint8_t* data, std::size_t size, const std::uint8_t* history,
                      std::size_t historySize, bool lastBand, std::uint8_t* out, std::size_t capacity);
