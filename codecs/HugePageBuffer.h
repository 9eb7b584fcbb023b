#pragma once
// A large byte buffer for a file being made in memory, 2 MB aligned and marked for huge pages: first
// touching it costs one page fault per 2 MB instead of one per 4 KB, which on a camera-sized file
// is most of the time an ordinary buffer would cost. Pages never touched are never mapped, so the
// buffer may be made larger than the file turns out to be.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class HugePageBuffer
{
public:
    HugePageBuffer() = default;

    // Throws std::bad_alloc when the system has no memory to give.
    explicit HugePageBuffer (std::size_t bytes);

    std::uint8_t* data() const noexcept { return memory.get(); }
    std::size_t capacity() const noexcept { return bytes; }

private:
    struct Free
    {
        void operator() (std::uint8_t* p) const noexcept { std::free (p); }
    };

    std::unique_ptr<std::uint8_t, Free> memory;
    std::size_t bytes = 0;
};
