#include "HugePageBuffer.h"

#include "pictures/PictureMemory.h"

#include <algorithm>
#include <new>

#include <sys/mman.h>

namespace
{
using PictureMemory::hugePageBytes;
}

HugePageBuffer::HugePageBuffer (std::size_t size)
{
    const auto rounded = (std::max<std::size_t> (size, 1) + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    auto* p = static_cast<std::uint8_t*> (std::aligned_alloc (hugePageBytes, rounded));

    if (p == nullptr)
        throw std::bad_alloc();

    // Where huge pages are switched off this fails, and the buffer works with ordinary pages.
    madvise (p, rounded, MADV_HUGEPAGE);
    memory.reset (p);
    bytes = size;
}
