#pragma once
// The checksums of a PNG file's stream, computed with the processor's vector and carry-less multiply
// instructions where it has them (ISA-L picks the code at run time): the same values as zlib's
// adler32 and crc32, several times faster over bands of a megabyte.

#include <cstddef>
#include <cstdint>

// The Adler-32 of `size` bytes, continued from `adler` (1 to start), as zlib's adler32_z.
std::uint32_t adler32Of (std::uint32_t adler, const std::uint8_t* data, std::size_t size) noexcept;

// The CRC-32 of `size` bytes, continued from `crc` (0 to start), as zlib's crc32_z.
std::uint32_t crc32Of (std::uint32_t crc, const std::uint8_t* data, std::size_t size) noexcept;
