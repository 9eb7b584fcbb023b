#include "DeflateBlockEnds.h"

#include "DeflateSymbols.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
using namespace deflateSymbols;

// Bits read least significant first, 56 to 63 of them at hand after each refill; past the end,
// zeros, which are counted so that a reader that runs on past the end can be stopped.
class BitReader
{
public:
    BitReader (const std::uint8_t* d, std::size_t s) : data (d), next (d), end (d + s) {}

    void refill() noexcept
    {
        if (count >= 56)
            return;

        if (end - next >= 8)
        {
            // The whole bytes that fit below bit 64, in one load; the bits above `count` may already
            // hold the stream's next bits, which the load puts there again.
            std::uint64_t word;
            std::memcpy (&word, next, sizeof (word));
            bits |= word << count;
            next += (63 - count) >> 3;
            count |= 56;
            return;
        }

        for (; count < 56; count += 8)
        {
            if (next < end)
                bits |= (std::uint64_t) *next++ << count;
            else
                ++zeroBytes;
        }
    }

    // The bits at hand: the next bitsAtHand() of the stream.
    std::uint64_t peek() const noexcept { return bits; }
    int bitsAtHand() const noexcept { return count; }

    void skip (int n) noexcept
    {
        bits >>= n;
        count -= n;
    }

    // The next `n` bits (0 to 32), taken; refills first.
    std::uint32_t take (int n) noexcept
    {
        refill();
        const auto value = (std::uint32_t) (bits & ((1ull << n) - 1));
        skip (n);
        return value;
    }

    // Bits read from the start.
    std::size_t position() const noexcept { return (std::size_t) (next - data + zeroBytes) * 8 - (std::size_t) count; }

    void moveTo (std::size_t position) noexcept
    {
        next = data + std::min (position / 8, (std::size_t) (end - data));
        zeroBytes = position / 8 - (std::size_t) (next - data);
        bits = 0;
        count = 0;
        refill();
        skip ((int) (position % 8));
    }

    // Read beyond the end: by more than two refills' zeros, or at all. Zeros past the end can
    // decode as symbols without end, so every loop over symbols checks the first after refilling.
    bool farBeyondEnd() const noexcept { return zeroBytes > 16; }
    bool overrun() const noexcept { return position() > (std::size_t) (end - data) * 8; }

private:
    const std::uint8_t* data;
    const std::uint8_t* next;
    const std::uint8_t* end;
    std::uint64_t bits = 0;
    int count = 0;
    std::size_t zeroBytes = 0;
};

// A Huffman code of deflate (RFC 1951, 3.2.2) for decoding: codes of up to fastBits bits are looked
// up by the next fastBits bits at once; longer ones are decoded a bit at a time, canonically.
class HuffmanCode
{
public:
    enum class Kind
    {
        codeLengths, // the code of a block's code lengths: it must be complete
        symbols      // a literal/length or distance code: incomplete only with one code of one bit
    };

    // False when the lengths do not make a code that an inflater takes.
    bool build (const std::uint8_t* lengths, int symbolCount, Kind kind) noexcept
    {
        count.fill (0);
        for (int s = 0; s < symbolCount; ++s)
            ++count[lengths[s]];
        count[0] = 0;

        int longest = maxLength;
        while (longest > 0 && count[(std::size_t) longest] == 0)
            --longest;

        int left = 1;
        for (int length = 1; length <= maxLength; ++length)
        {
            left = 2 * left - count[(std::size_t) length];
            if (left < 0)
                return false; // over-subscribed
        }

        if (left > 0 && longest != 0 && (kind == Kind::codeLengths || longest != 1))
            return false; // incomplete

        // The symbols in canonical order, and the fast table.
        std::array<int, maxLength + 2> offset {};
        for (int length = 1; length <= maxLength; ++length)
            offset[(std::size_t) length + 1] = offset[(std::size_t) length] + count[(std::size_t) length];

        // The table looks up as many bits as the longest code has, up to fastBits.
        tableBits = std::clamp (longest, 1, fastBits);
        std::fill (fast.begin(), fast.begin() + (1 << tableBits), 0);
        std::array<int, maxLength + 1> nextCode {};
        for (int length = 1, code = 0; length <= maxLength; ++length)
        {
            code = (code + count[(std::size_t) length - 1]) << 1;
            nextCode[(std::size_t) length] = code;
        }

        for (int s = 0; s < symbolCount; ++s)
        {
            const int length = lengths[s];
            if (length == 0)
                continue;

            symbols[(std::size_t) offset[(std::size_t) length]++] = (std::uint16_t) s;
            const int code = nextCode[(std::size_t) length]++;

            if (length <= tableBits)
            {
                int reversed = 0;
                for (int bit = 0; bit < length; ++bit)
                    reversed |= ((code >> bit) & 1) << (length - 1 - bit);
                for (int index = reversed; index < (1 << tableBits); index += 1 << length)
                    fast[(std::size_t) index] = (std::uint16_t) (s << 6 | length);
            }
        }

        return true;
    }

    // The symbol at the start of `bits` (at least 15 of them), and its code's length; -1 for bits
    // that are no code.
    int decode (std::uint64_t bits, int& length) const noexcept
    {
        if (const auto entry = fast[bits & ((1u << tableBits) - 1)]; entry != 0)
        {
            length = entry & 63;
            return entry >> 6;
        }

        // Canonically: the codes of each length follow those of the length before.
        int code = 0, first = 0, index = 0;
        for (length = 1; length <= maxLength; ++length)
        {
            code |= (int) ((bits >> (length - 1)) & 1);
            const int codes = count[(std::size_t) length];
            if (code - first < codes)
                return symbols[(std::size_t) (index + code - first)];
            index += codes;
            first = (first + codes) << 1;
            code <<= 1;
        }

        return -1;
    }

    // The next symbol, taken (at least 15 bits at hand); -1 for bits that are no code.
    int take (BitReader& in) const noexcept
    {
        int length = 0;
        const int symbol = decode (in.peek(), length);
        if (symbol >= 0)
            in.skip (length);
        return symbol;
    }

private:
    static constexpr int maxLength = 15, fastBits = 11;

    int tableBits = 1;
    std::array<std::uint16_t, 1 << fastBits> fast {}; // a code's symbol << 6 | its length; 0: longer, or none
    std::array<std::uint16_t, maxLength + 1> count {};
    std::array<std::uint16_t, 288> symbols {};
};

struct FixedCodes
{
    HuffmanCode literals, distances;

    FixedCodes()
    {
        std::uint8_t lengths[288];
        for (int s = 0; s < 288; ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        literals.build (lengths, 288, HuffmanCode::Kind::symbols);

        // 32 codes of 5 bits, the last two of which are no distance.
        std::uint8_t distanceLengths[32];
        std::memset (distanceLengths, 5, sizeof (distanceLengths));
        distances.build (distanceLengths, 32, HuffmanCode::Kind::symbols);
    }
};

// Reads a dynamic block's header into its codes. False when it is not valid.
bool readCodes (BitReader& in, HuffmanCode& literals, HuffmanCode& distances)
{
    static constexpr std::uint8_t order[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

    const int literalCount = (int) in.take (5) + 257;
    const int distanceCount = (int) in.take (5) + 1;
    const int codeLengthCount = (int) in.take (4) + 4;

    if (literalCount > literalLengthCodes || distanceCount > distanceCodes)
        return false;

    std::uint8_t codeLengthLengths[19] {};
    for (int i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[order[i]] = (std::uint8_t) in.take (3);

    HuffmanCode codeLengths;
    if (! codeLengths.build (codeLengthLengths, 19, HuffmanCode::Kind::codeLengths))
        return false;

    std::uint8_t lengths[literalLengthCodes + distanceCodes] {};
    const int total = literalCount + distanceCount;

    for (int index = 0; index < total;)
    {
        in.refill();
        const int symbol = codeLengths.take (in);

        if (symbol < 0 || in.farBeyondEnd())
            return false;

        if (symbol < 16)
        {
            lengths[index++] = (std::uint8_t) symbol;
            continue;
        }

        std::uint8_t value = 0;
        int repeat = 0;

        if (symbol == 16)
        {
            if (index == 0)
                return false;
            value = lengths[index - 1];
            repeat = 3 + (int) in.take (2);
        }
        else
        {
            repeat = symbol == 17 ? 3 + (int) in.take (3) : 11 + (int) in.take (7);
        }

        if (index + repeat > total)
            return false;

        while (repeat-- > 0)
            lengths[index++] = value;
    }

    return lengths[endOfBlock] != 0 && literals.build (lengths, literalCount, HuffmanCode::Kind::symbols)
           && distances.build (lengths + literalCount, distanceCount, HuffmanCode::Kind::symbols);
}

// Reads a Huffman-coded block's symbols up to its end. `produced` counts the bytes they stand for,
// so that no distance reaches back beyond them. False when they are not valid.
bool readSymbols (BitReader& reader, const HuffmanCode& literals, const HuffmanCode& distances, std::size_t& producedSoFar)
{
    // Copies, which the compiler keeps in registers: no store through a reference can change them.
    auto in = reader;
    auto produced = producedSoFar;
    const auto done = [&] (bool valid) {
        reader = in;
        producedSoFar = produced;
        return valid;
    };

    for (;;)
    {
        // A literal takes at most 15 bits; the refills are few, and off the path from one literal
        // to the next.
        if (in.bitsAtHand() < 15)
        {
            in.refill();
            if (in.farBeyondEnd())
                return done (false);
        }

        int length = 0;
        const int symbol = literals.decode (in.peek(), length);
        in.skip (length);

        if (symbol < endOfBlock)
        {
            if (symbol < 0)
                return done (false);
            ++produced;
            continue;
        }

        if (symbol == endOfBlock)
            return done (true);

        const int lengthIndex = symbol - endOfBlock - 1;
        if (lengthIndex >= lengthCodes)
            return done (false);

        in.refill(); // the rest of a match: at most 5 + 15 + 13 bits
        if (in.farBeyondEnd())
            return done (false); // zeros past the end can decode as matches without end
        const int lengthExtra = lengthExtraBits[lengthIndex];
        const auto matchLength = lengthBase[lengthIndex] + (std::uint32_t) (in.peek() & ((1u << lengthExtra) - 1));
        in.skip (lengthExtra);

        const int distanceIndex = distances.decode (in.peek(), length);
        if (distanceIndex < 0 || distanceIndex >= distanceCodes)
            return done (false);
        in.skip (length);
        const int distanceExtra = distanceExtraBits[distanceIndex];
        const auto distance = distanceBase[distanceIndex] + (std::uint32_t) (in.peek() & ((1u << distanceExtra) - 1));
        in.skip (distanceExtra);

        if (distance > produced)
            return done (false);
        produced += matchLength;
    }
}
} // namespace

DeflateBlockEnds findDeflateBlockEnds (const std::uint8_t* data, std::size_t size)
{
    static const FixedCodes fixed;
    BitReader in (data, size);
    HuffmanCode literals, distances;
    std::size_t produced = 0;

    for (;;)
    {
        const auto blockStart = in.position();
        const auto header = in.take (3);
        const bool final = (header & 1) != 0;
        const auto type = header >> 1;

        if (type == 0) // stored: from the next byte on, its length, the length's complement and its bytes
        {
            in.moveTo ((in.position() + 7) & ~(std::size_t) 7);
            const auto length = in.take (16);
            if ((in.take (16) ^ 0xffffu) != length)
                return {};
            in.moveTo (in.position() + 8 * (std::size_t) length);
            produced += length;
        }
        else if (type == 1)
        {
            if (! readSymbols (in, fixed.literals, fixed.distances, produced))
                return {};
        }
        else if (type == 2)
        {
            if (! readCodes (in, literals, distances) || ! readSymbols (in, literals, distances, produced))
                return {};
        }
        else
        {
            return {};
        }

        if (in.overrun())
            return {};

        if (final)
            return { true, blockStart, in.position() };
    }
}
