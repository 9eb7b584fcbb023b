#pragma once
// The per-row filter choice of a PNG writer: each row is tried with the five filters of the PNG
// format (None, Sub, Up, Average, Paeth) and stored with the one whose bytes, read as signed
// numbers, have the smallest sum of magnitudes. This is the heuristic libpng uses by default for
// 8-bit colour pictures, with the same order of preference when two filters tie.

#include <cstddef>
#include <cstdint>

// Filters one row of `numBytes` bytes of `bytesPerPixel`-byte pixels (1, 3 or 4). `previous` is the
// row above it, unfiltered; for the first row, a row of zeros (as the format counts it). Writes the chosen filter type (0 to 4) followed by
// the filtered bytes into `out`, which must hold numBytes + 1 bytes. Returns the filter type.
int filterPngRow (const std::uint8_t* row, const std::uint8_t* previous, std::size_t numBytes, int bytesPerPixel,
                  std::uint8_t* out);
