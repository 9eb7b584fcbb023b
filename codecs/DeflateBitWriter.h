#pragma once
// Writing a deflate stream's bits, least significant first, into a byte buffer (RFC 1951, 3.1.1).

#include <cstddef>
#include <cstdint>
#include <cstring>

class DeflateBitWriter
{
public:
    explicit DeflateBitWriter (std::uint8_t* out) : start (out), next (out) {}

    // Writes the low `count` bits of `bits` (at most 32, and nothing above them set).
    void put (std::uint32_t bits, int count)
    {
        pending |= (std::uint64_t) bits << pendingCount;
        pendingCount += count;

        if (pendingCount >= 32)
        {
            for (int i = 0; i < 4; ++i)
                *next++ = (std::uint8_t) (pending >> (8 * i));
            pending >>= 32;
            pendingCount -= 32;
        }
    }

    // As put(), for up to 56 bits, when 8 bytes of room are left past the bits put and fewer than
    // 8 bits are pending (as after this call; after put(), call it with no bits first): the whole
    // bytes are stored at once, without a branch.
    void putWithRoomToSpare (std::uint64_t bits, int count)
    {
        pending |= bits << pendingCount;
        pendingCount += count;
        std::memcpy (next, &pending, sizeof (pending));
        const int bytes = pendingCount >> 3;
        next += bytes;
        pending = bytes == 8 ? 0 : pending >> (8 * bytes);
        pendingCount &= 7;
    }

    // How many bits have been put so far.
    std::size_t bits() const noexcept { return (std::size_t) (next - start) * 8 + (std::size_t) pendingCount; }

    // Pads with zeros up to the next byte boundary.
    void padToByte()
    {
        put (0, (8 - pendingCount % 8) % 8);
    }

    // Writes the bits still pending, the last byte padded with zeros. Returns the bytes written.
    std::size_t finish()
    {
        for (; pendingCount > 0; pendingCount -= 8, pending >>= 8)
            *next++ = (std::uint8_t) pending;
        pendingCount = 0;
        return (std::size_t) (next - start);
    }

private:
    std::uint8_t* start;
    std::uint8_t* next;
    std::uint64_t pending = 0;
    int pendingCount = 0;
};
