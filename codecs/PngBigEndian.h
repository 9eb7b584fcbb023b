#pragma once
// PNG stores its lengths and checksums as 32-bit numbers, most significant byte first.

#include <cstdint>

inline void putBigEndian (std::uint8_t* out, std::uint32_t value)
{
    out[0] = (std::uint8_t) (value >> 24);
    out[1] = (std::uint8_t) (value >> 16);
    out[2] = (std::uint8_t) (value >> 8);
    out[3] = (std::uint8_t) value;
}
