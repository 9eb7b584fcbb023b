/*
 * Hands each checksum to ISA-L's routine, passing the running value through so that bands can be
 * chained.
 */
#include "StreamChecksums.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

std::uint32_t adler32Of (std::uint32_t adler, const std::uint8_t* data, std::size_t size) noexcept
{
    return isal_adler32 (adler, data, size);
}

std::uint32_t crc32Of (std::uint32_t crc, const std::uint8_t* data, std::size_t size) noexcept
{
    return crc32_gzip_refl (crc, data, size);
}
