#pragma once
// Where the PNG writer hands a file's bytes, in order, a piece at a time, while it is still making
// the rest: a file being written as the picture is compressed, or a buffer in memory.

#include <cstddef>
#include <cstdint>

class PngFileSink
{
public:
    virtual ~PngFileSink() = default;

    // Takes the next `size` bytes of the file; false when they could not be taken, after which the
    // writer hands over nothing more. Called from the writer's threads, one call at a time.
    virtual bool append (const std::uint8_t* data, std::size_t size) = 0;
};
