#include "LongMatchBand.h"

#include "BandDeflater.h"
#include "DeflateBitWriter.h"
#include "DeflateSymbols.h"
#include "DeflateWindow.h"
#include "DynamicBlockHeader.h"
#include "HuffmanCodeLengths.h"
#include "LongMatchMarks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace deflateSymbols;

constexpr int sixteenths = 16;        // costs are in sixteenths of a bit
constexpr std::size_t padding = 32;   // zeros after the band, so that reads of 16 bytes stay inside
constexpr int longestMarked = 15;     // the most bytes a position's candidate is checked for

// The band is scanned in steps of this many positions, a step ahead of the parse: each position
// is hashed and chained, and marked when its latest candidate is a match that saves bits, or
// nearly. The parse searches the marked positions only; the others are literals.
constexpr int scanStep = 4096;
constexpr int markRing = 4 * scanStep;          // marks kept: more than the scan runs ahead
constexpr int chainRing = 2 * longestDistance;  // chains kept: the window and more than the scan runs ahead
constexpr int costRing = markRing;              // literal cost sums kept: the scan's lead and a match more

std::uint32_t load32 (const std::uint8_t* p) noexcept
{
    std::uint32_t v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

// The low `bytes` bytes of a 64-bit word set (0 to 8).
constexpr std::uint64_t lowBytes (int bytes)
{
    return bytes >= 8 ? ~0ull : bytes <= 0 ? 0 : (1ull << (8 * bytes)) - 1;
}

// How many bytes from `a` and `b` are equal, at most `most`.
int matchLength (const std::uint8_t* a, const std::uint8_t* b, int most) noexcept
{
    for (int length = 0; length < most; length += 8)
    {
        if (const auto differ = load64 (a + length) ^ load64 (b + length))
            return std::min (most, length + (__builtin_ctzll (differ) >> 3));
    }

    return most;
}

struct LengthSymbols
{
    std::array<std::uint8_t, longestMatch + 1> of {};

    LengthSymbols()
    {
        for (int length = shortestMatch; length <= longestMatch; ++length)
            of[(std::size_t) length] = (std::uint8_t) lengthSymbol (length);
    }
};

const LengthSymbols lengthSymbols;

struct Match
{
    std::int32_t position;
    std::uint16_t length, distance;
};

// The tables and buffers of one thread, kept for its next band.
struct EncoderState
{
    std::vector<std::uint8_t> bytes;     // the window before the band, the band, padding
    std::vector<std::uint16_t> head;     // per hash: the latest position with it (its low 16 bits)
    std::vector<std::uint16_t> previous; // per position (in a ring): the latest before it with the same hash
    std::vector<std::uint64_t> marks;    // a bit per position (in a ring): worth a search
    std::vector<Match> matches;          // the matches of the block being gathered
    std::vector<std::uint16_t> literalCostSums; // per position (in a ring): the band's literals' cost up to it (modulo 2^16)
};

class Encoder
{
public:
    Encoder (const LongMatchSettings& s, EncoderState& state, const std::uint8_t* data, std::size_t size,
             const std::uint8_t* history, std::size_t historySize)
        : settings (s), matches (state.matches)
    {
        const auto window = windowBefore (history, historySize);
        auto& bytes = state.bytes;
        bytes.resize (window.size + size + padding);
        if (window.size > 0)
            std::memcpy (bytes.data(), window.data, window.size);
        if (size > 0)
            std::memcpy (bytes.data() + window.size, data, size);
        std::fill (bytes.begin() + (long) (window.size + size), bytes.end(), 0);

        // Positions are kept by their low 16 bits, and the position they stand for is the latest
        // one with those bits before the position looked up from. Nothing is known at first: the
        // candidates the tables give then are checked against the bytes like any other.
        state.head.assign ((std::size_t) 1 << positionHashBits, 0);
        state.previous.resize ((std::size_t) chainRing);
        state.marks.resize ((std::size_t) markRing / 64);

        // A block ends after the first match that reaches blockBytes into it: its matches, of 4
        // bytes or more, cover at most that and one match more.
        matches.resize ((std::size_t) (settings.blockBytes + longestMatch) / 4 + 1);
        state.literalCostSums.resize ((std::size_t) costRing + 1); // one more, read by the marks' test

        buffer = bytes.data();
        head = state.head.data();
        previous = state.previous.data();
        marks = state.marks.data();
        costSums = state.literalCostSums.data();
        start = (int) window.size;
        end = start + (int) size;
        nice = std::min (settings.niceLength, longestMatch);
        lazyBelow = std::min (settings.lazyBelow, nice);

        countLiteralCosts();
        shortest = std::clamp (settings.shortestMatch, 4, 8);
        markAgreement = std::clamp (settings.markAgreement, shortest, longestMarked);
        markSlack = settings.markSlackBits * sixteenths;
        hashMask = lowBytes (shortest);

        // A match shorter than the hash is never found; one shorter than the shortest never taken.
        std::fill (lengthCost.begin(), lengthCost.begin() + shortest, 1 << 20);
        for (int length = shortest; length <= longestMatch; ++length)
        {
            const int symbol = lengthSymbols.of[(std::size_t) length];
            lengthCost[(std::size_t) length] = (settings.lengthSymbolBits + lengthExtraBits[symbol]) * sixteenths;
        }
        for (int symbol = 0; symbol < distanceCodes; ++symbol)
            distanceCost[(std::size_t) symbol] = (settings.distanceSymbolBits + distanceExtraBits[symbol]) * sixteenths;
        learnFarCosts();
    }

    // The scan's cost of a distance d by the highest bit k of d - 1: the distances from 2^k + 1 to
    // 2^(k+1) (1 and 2 for k = 0) have two symbols of the same extra bits, costed as the cheaper.
    void learnFarCosts() noexcept
    {
        for (int highBit = 0; highBit < 15; ++highBit)
        {
            const int symbol = highBit == 0 ? 0 : 2 * highBit;
            farCost[(std::size_t) highBit] = std::min (distanceCost[(std::size_t) symbol], distanceCost[(std::size_t) symbol + 1]);
        }
    }

    std::size_t encode (bool lastBand, std::uint8_t* out, std::size_t capacity)
    {
        DeflateBitWriter bits (out);
        this->capacity = capacity;

        for (int p = 0; p < start; p += 64)
        {
            std::uint16_t latest[64];
            chain (p, std::min (64, start - p), latest);
        }

        blockStart = pos = start;
        int scanned = start;
        costsSummedTo = start;
        const auto scanTo = [&] (int to) {
            sumCostsTo (to + longestMarked + 1);
            for (; scanned < to; scanned = std::min (to, scanned + 64))
                scan (scanned, std::min (to, scanned + 64));
        };

        // The scan stays a step ahead of the parse, so that every match found and the position
        // after it have been scanned.
        scanTo (std::min (end, start + 2 * scanStep));

        for (int parseTo = std::min (end, start + scanStep); pos < end; parseTo = std::min (end, parseTo + scanStep))
        {
            if (! parse (parseTo, bits))
                return 0;
            scanTo (std::min (end, parseTo + 2 * scanStep));
        }

        if (held)
            addMatch (heldPosition, heldLength, heldDistance);

        if (end > blockStart || lastBand)
        {
            if (! writeBlock (bits, end, lastBand))
                return 0;
        }

        if (! lastBand) // an empty stored block brings the band to a byte boundary
        {
            bits.put (0, 3);
            bits.padToByte();
            bits.put (0, 16);
            bits.put (0xffff, 16);
        }

        const auto written = bits.finish();
        return written <= capacity ? written : 0;
    }

private:
    const LongMatchSettings& settings;
    std::vector<Match>& matches;
    const std::uint8_t* buffer = nullptr;
    std::uint16_t* head = nullptr;
    std::uint16_t* previous = nullptr;
    std::uint64_t* marks = nullptr;
    int start = 0, end = 0, nice = longestMatch, lazyBelow = longestMatch, shortest = 6, markAgreement = longestMarked, markSlack = 0;
    std::uint64_t hashMask = 0;
    std::uint16_t* costSums = nullptr;
    std::array<std::uint8_t, 256> literalCost {}; // in sixteenths of a bit, at most 15 bits
    int costsSummedTo = 0;
    std::uint16_t runningCost = 0;
    std::size_t capacity = 0;

    std::array<std::int32_t, longestMatch + 1> lengthCost {};
    std::array<int, distanceCodes> distanceCost {};
    std::array<std::int32_t, 16> farCost {}; // a distance's estimated cost by the highest bit of the distance less one (0 to 14)

    // The parse: the next position, and a match found before it, held back to see whether one
    // starting a byte later is better.
    int pos = 0;
    bool held = false;
    int heldPosition = 0, heldLength = 0, heldDistance = 0, heldGain = 0;

    // The block being gathered: the bytes from blockStart on, and its matches among them.
    int blockStart = 0;
    std::size_t matchCount = 0;

    // The position before `p` whose low 16 bits are `kept`: at most 65535 back (none, 65536 back,
    // for bits equal to p's own). A position before the buffer or farther back than a match can
    // reach stands for none.
    static int positionBefore (int p, std::uint16_t kept) noexcept
    {
        const int back = (std::uint16_t) (p - kept);
        return p - (back == 0 ? 65536 : back);
    }

    bool reachable (int p, int candidate) const noexcept
    {
        return candidate >= 0 && p - candidate <= longestDistance;
    }

    // Chains the `count` (at most 64) positions from `from` on to their hashes, in turn: the latest
    // position before each with the same hash goes to its place in `previous` and to `latest`, and
    // it becomes the latest. In two passes, each short enough that the processor works on many
    // positions at once: the hashes, then the chains.
    void chain (int from, int count, std::uint16_t* latest) noexcept
    {
        std::uint32_t hashes[64];
        hashPositions (buffer, from, count, hashMask, hashes);

        for (int i = 0; i < count; ++i)
        {
            const int p = from + i;
            latest[i] = head[hashes[i]];
            previous[p & (chainRing - 1)] = latest[i];
            head[hashes[i]] = (std::uint16_t) p;
        }
    }

    // Chains the positions from `from` to `to` (at most 64, in one word of marks) and marks those
    // where the latest candidate is a match that saves bits, or nearly (an earlier candidate may
    // agree farther): as far as it agrees with the position (up to longestMarked bytes), its
    // literals cost more than the match would, less markSlackBits.
    void scan (int from, int to) noexcept
    {
        // The chains, then the comparisons with the candidates, in a pass of their own.
        const int count = to - from;
        std::uint16_t latest[64];
        chain (from, count, latest);

        const MarkTest test { buffer, costSums, costRing, start, end, lengthCost.data(), farCost.data(), markSlack, markAgreement, shortest };
        const auto word = markedPositions (test, from, count, latest);

        auto& stored = marks[((from - start) >> 6) & (markRing / 64 - 1)];
        stored = ((from - start) & 63) == 0 ? word : stored | word;
    }

    bool marked (int p) const noexcept
    {
        const int q = p - start;
        return (marks[(q >> 6) & (markRing / 64 - 1)] >> (q & 63)) & 1;
    }

    // The first marked position from `p` on, or `limit` when there is none before it.
    int nextMarked (int p, int limit) const noexcept
    {
        for (int q = p - start; q < limit - start; q = (q | 63) + 1)
        {
            if (const auto word = marks[(q >> 6) & (markRing / 64 - 1)] >> (q & 63))
                return std::min (limit, start + q + __builtin_ctzll (word));
        }

        return limit;
    }

    // Parses up to `limit` (a match may end beyond it). False when a block did not fit.
    bool parse (int limit, DeflateBitWriter& bits)
    {
        while (pos < limit)
        {
            if (! held)
            {
                pos = nextMarked (pos, limit); // the positions passed over are literals
                if (pos >= limit)
                    break;
            }

            int length = 0, distance = 0, gain = 0;

            if (marked (pos))
            {
                length = longestMatchAt (pos, held ? heldLength : shortest - 1, distance);

                if (length > 0)
                {
                    gain = gainOf (pos, length, distance);
                    if (gain <= 0)
                        length = 0;
                }
            }

            if (held)
            {
                if (length > 0 && gain > heldGain)
                {
                    heldPosition = pos, heldLength = length, heldDistance = distance, heldGain = gain;
                    ++pos;
                    continue;
                }

                addMatch (heldPosition, heldLength, heldDistance);
                pos = heldPosition + heldLength;
                held = false;
            }
            else if (length == 0)
            {
                ++pos;
            }
            else if (length >= lazyBelow)
            {
                addMatch (pos, length, distance);
                pos += length;
            }
            else
            {
                held = true;
                heldPosition = pos, heldLength = length, heldDistance = distance, heldGain = gain;
                ++pos;
                continue;
            }

            if (pos - blockStart >= settings.blockBytes && ! writeBlock (bits, pos, false))
                return false;
        }

        return true;
    }

    // The longest match at `p` longer than `mustBeat` bytes (at least 3) in its chain, or 0.
    int longestMatchAt (int p, int mustBeat, int& distance) const noexcept
    {
        const int most = std::min (longestMatch, end - p);
        if (most <= mustBeat)
            return 0;

        const int enough = std::min (nice, most);
        const std::uint8_t* here = buffer + p;
        int best = mustBeat;
        int candidate = positionBefore (p, previous[p & (chainRing - 1)]);

        // Beyond a good match held, a quarter of the search.
        const int depthHere = mustBeat >= settings.goodLength ? std::max (1, settings.searchDepth / 4) : settings.searchDepth;

        for (int depth = depthHere; reachable (p, candidate) && depth > 0; --depth)
        {
            const std::uint8_t* there = buffer + candidate;

            // The bytes up to one past the best so far must agree for a longer match.
            if (load32 (there + best - 3) == load32 (here + best - 3) && load32 (there) == load32 (here))
            {
                const int length = matchLength (here, there, most);

                if (length > best)
                {
                    best = length;
                    distance = p - candidate;
                    if (length >= enough)
                        break;
                }
            }

            candidate = positionBefore (candidate, previous[candidate & (chainRing - 1)]);
        }

        return best > mustBeat ? best : 0;
    }

    // What the match saves against the literals it replaces, in sixteenths of a bit.
    int gainOf (int p, int length, int distance) const noexcept
    {
        return costOfLiterals (p, length) - lengthCost[(std::size_t) length] - distanceCost[(std::size_t) distanceSymbol (distance)];
    }

    // Byte counts in four tables side by side, so that runs of one value do not wait on one counter.
    struct ByteCounts
    {
        std::array<std::array<std::uint32_t, 256>, 4> tables {};

        void add (const std::uint8_t* from, const std::uint8_t* to) noexcept
        {
            for (; from + 4 <= to; from += 4)
                for (std::size_t k = 0; k < 4; ++k)
                    ++tables[k][from[k]];
            for (; from < to; ++from)
                ++tables[0][*from];
        }

        template <typename Count>
        void sumInto (Count* counts) const noexcept
        {
            for (std::size_t value = 0; value < 256; ++value)
                counts[value] += tables[0][value] + tables[1][value] + tables[2][value] + tables[3][value];
        }
    };

    // Each byte value's cost as a literal: its information in the band, -log2 of its frequency.
    // The costs are summed from the band's start on as far as the scan has come: a match covers
    // at most 258 bytes of at most 15 bits, so the difference of two sums 16 bits wide is the
    // cost of its literals.
    void countLiteralCosts()
    {
        std::array<std::uint64_t, 256> counts {};

        if (settings.bandByteCounts != nullptr)
        {
            std::copy (settings.bandByteCounts, settings.bandByteCounts + 256, counts.begin());
        }
        else
        {
            ByteCounts byteCounts;
            byteCounts.add (buffer + start, buffer + end);
            byteCounts.sumInto (counts.data());
        }

        const double total = std::max (1, end - start);
        for (std::size_t value = 0; value < 256; ++value)
        {
            const auto count = (double) counts[value];
            const double bitsOfValue = count == 0 ? 15.0 : std::log2 (total / count);
            literalCost[value] = (std::uint8_t) std::lround (std::clamp (bitsOfValue, 1.0, 15.0) * sixteenths);
        }

    }

    // Sums the literal costs on to `position` (and the padding after the band, at no cost).
    void sumCostsTo (int position) noexcept
    {
        // Kept in locals: stores to the sums could otherwise alias them, and each step would wait
        // on the one before through memory.
        auto running = runningCost;
        int at = costsSummedTo;
        std::uint16_t* sums = costSums;
        const int bandEnd = std::min (end, position + 1);

        if (at < bandEnd)
        {
            running = sumLiteralCosts (buffer, at, bandEnd, start, literalCost.data(), sums, costRing - 1, running);
            at = bandEnd;
        }
        for (; at <= position; ++at)
            sums[(at - start) & (costRing - 1)] = running;

        runningCost = running;
        costsSummedTo = std::max (costsSummedTo, at);
    }

    // The cost of the `length` (at most 258) literals from `p` on, in sixteenths of a bit.
    int costOfLiterals (int p, int length) const noexcept
    {
        return (std::uint16_t) (costSums[(p + length - start) & (costRing - 1)] - costSums[(p - start) & (costRing - 1)]);
    }

    void addMatch (int position, int length, int distance) noexcept
    {
        matches[matchCount++] = { position, (std::uint16_t) length, (std::uint16_t) distance };
    }

    // Writes the bytes from blockStart to `blockEnd` as one block with Huffman codes of its own,
    // or as stored blocks where that is smaller, and starts the next block there. False when the
    // output would not fit.
    bool writeBlock (DeflateBitWriter& bits, int blockEnd, bool final)
    {
        std::vector<std::uint64_t> literalCounts (literalLengthCodes, 0), distanceCounts (distanceCodes, 0);
        std::size_t extraBits = 0;
        int from = blockStart;
        ByteCounts literals;

        for (std::size_t i = 0; i < matchCount; ++i)
        {
            const auto& m = matches[i];
            literals.add (buffer + from, buffer + m.position);
            const int lengthIndex = lengthSymbols.of[m.length];
            const int distanceIndex = distanceSymbol (m.distance);
            ++literalCounts[(std::size_t) (endOfBlock + 1 + lengthIndex)];
            ++distanceCounts[(std::size_t) distanceIndex];
            extraBits += lengthExtraBits[lengthIndex] + distanceExtraBits[distanceIndex];
            from = m.position + m.length;
        }

        literals.add (buffer + from, buffer + blockEnd);
        literals.sumInto (literalCounts.data());
        literalCounts[endOfBlock] = 1;

        const auto literalLengths = huffmanCodeLengths (literalCounts, 15);
        const auto distanceLengths = huffmanCodeLengths (distanceCounts, 15);

        int literalCodesSent = literalLengthCodes;
        while (literalCodesSent > endOfBlock + 1 && literalLengths[(std::size_t) literalCodesSent - 1] == 0)
            --literalCodesSent;
        int distanceCodesSent = distanceCodes;
        while (distanceCodesSent > 1 && distanceLengths[(std::size_t) distanceCodesSent - 1] == 0)
            --distanceCodesSent;

        const DynamicBlockHeader header (literalLengths.data(), literalCodesSent, distanceLengths.data(), distanceCodesSent);

        std::size_t dynamicBits = 3 + header.bits() + extraBits;
        for (int symbol = 0; symbol < literalLengthCodes; ++symbol)
            dynamicBits += literalCounts[(std::size_t) symbol] * literalLengths[(std::size_t) symbol];
        for (int symbol = 0; symbol < distanceCodes; ++symbol)
            dynamicBits += distanceCounts[(std::size_t) symbol] * distanceLengths[(std::size_t) symbol];

        // Stored blocks of at most 65535 bytes each: 3 header bits, padding to the byte, 4 bytes of length.
        const auto storedBytes = (std::size_t) (blockEnd - blockStart);
        const auto storedBlocks = std::max<std::size_t> (1, (storedBytes + 65534) / 65535);
        const std::size_t storedBits = storedBlocks * (3 + 7 + 32) + 8 * storedBytes;
        const std::size_t room = 8 * (capacity - std::min (capacity, (std::size_t) 16));

        bool fits = false;
        if (storedBits < dynamicBits)
        {
            fits = bits.bits() + storedBits <= room;
            if (fits)
                writeStored (bits, blockEnd, final);
        }
        else
        {
            fits = bits.bits() + dynamicBits <= room;
            if (fits)
                writeDynamic (bits, blockEnd, final, header, literalLengths, distanceLengths);
        }

        if (settings.adaptiveCosts)
            learnCosts (literalLengths, distanceLengths);

        matchCount = 0;
        blockStart = blockEnd;
        return fits;
    }

    void writeStored (DeflateBitWriter& bits, int blockEnd, bool final) const
    {
        int from = blockStart;
        do
        {
            const int count = std::min (65535, blockEnd - from);
            const bool lastPiece = from + count == blockEnd;
            bits.put (final && lastPiece ? 1 : 0, 1);
            bits.put (0, 2);
            bits.padToByte();
            bits.put ((std::uint32_t) count, 16);
            bits.put ((std::uint32_t) count ^ 0xffffu, 16);
            for (int i = 0; i < count; ++i)
                bits.put (buffer[from + i], 8);
            from += count;
        } while (from < blockEnd);
    }

    void writeDynamic (DeflateBitWriter& bits, int blockEnd, bool final, const DynamicBlockHeader& header,
                       const std::vector<std::uint8_t>& literalLengths, const std::vector<std::uint8_t>& distanceLengths) const
    {
        const auto literalCodeBits = canonicalCodes (literalLengths);
        const auto distanceCodeBits = canonicalCodes (distanceLengths);

        // Each byte value's code and its length in one word, for the runs of literals.
        std::array<std::uint32_t, 256> literalCodes {};
        for (std::size_t value = 0; value < 256; ++value)
            literalCodes[value] = literalCodeBits[value] | (std::uint32_t) literalLengths[value] << 16;

        // Two literals at a time (at most 30 bits); the block's size was checked against the room
        // with 16 bytes to spare.
        const auto putLiterals = [&] (int from, int to) {
            int p = from;
            for (; p + 2 <= to; p += 2)
            {
                const auto first = literalCodes[buffer[p]], second = literalCodes[buffer[p + 1]];
                bits.putWithRoomToSpare ((first & 0xffff) | (std::uint64_t) (second & 0xffff) << (first >> 16), (int) ((first >> 16) + (second >> 16)));
            }
            if (p < to)
                bits.putWithRoomToSpare (literalCodes[buffer[p]] & 0xffff, (int) (literalCodes[buffer[p]] >> 16));
        };

        bits.put (final ? 1 : 0, 1);
        bits.put (2, 2); // Huffman codes of its own
        header.write (bits);
        bits.putWithRoomToSpare (0, 0); // the header's bits stored but for fewer than 8

        int from = blockStart;

        for (std::size_t i = 0; i < matchCount; ++i)
        {
            const auto& m = matches[i];
            putLiterals (from, m.position);
            from = m.position + m.length;

            // The length's code and extra bits, then the distance's: at most 20 + 28 bits.
            const int lengthIndex = lengthSymbols.of[m.length];
            const auto lengthCode = (std::size_t) (endOfBlock + 1 + lengthIndex);
            const int lengthBits = literalLengths[lengthCode] + lengthExtraBits[lengthIndex];
            const auto distanceIndex = (std::size_t) distanceSymbol (m.distance);
            const int distanceBits = distanceLengths[distanceIndex] + distanceExtraBits[distanceIndex];
            const auto lengthPart = literalCodeBits[lengthCode] | (std::uint64_t) (m.length - lengthBase[lengthIndex]) << literalLengths[lengthCode];
            const auto distancePart = distanceCodeBits[distanceIndex] | (std::uint64_t) (m.distance - distanceBase[distanceIndex]) << distanceLengths[distanceIndex];
            bits.putWithRoomToSpare (lengthPart | distancePart << lengthBits, lengthBits + distanceBits);
        }

        putLiterals (from, blockEnd);
        bits.put (literalCodeBits[endOfBlock], literalLengths[endOfBlock]);
    }

    // The next block's matches are costed with this block's code lengths; a code it did not use
    // keeps its estimate.
    void learnCosts (const std::vector<std::uint8_t>& literalLengths, const std::vector<std::uint8_t>& distanceLengths)
    {
        for (int length = shortest; length <= longestMatch; ++length)
        {
            const int symbol = lengthSymbols.of[(std::size_t) length];
            const int bitsOfCode = literalLengths[(std::size_t) (endOfBlock + 1 + symbol)];
            if (bitsOfCode > 0)
                lengthCost[(std::size_t) length] = (bitsOfCode + lengthExtraBits[symbol]) * sixteenths;
        }
        for (int symbol = 0; symbol < distanceCodes; ++symbol)
            if (distanceLengths[(std::size_t) symbol] > 0)
                distanceCost[(std::size_t) symbol] = (distanceLengths[(std::size_t) symbol] + distanceExtraBits[symbol]) * sixteenths;
        learnFarCosts();
    }
};
} // namespace

std::size_t longMatchBand (const LongMatchSettings& settings, const std::uint8_t* data, std::size_t size,
                           const std::uint8_t* history, std::size_t historySize, bool lastBand, std::uint8_t* out,
                           std::size_t capacity)
{
    thread_local EncoderState state;

    if (settings.shortestMatch > 0)
    {
        Encoder encoder (settings, state, data, size, history, historySize);
        return encoder.encode (lastBand, out, capacity);
    }

    // The search that suits the band, by a sample of its first bytes. The samples of the bands of a
    // small picture (256 KB) are 8 KB: samples of 16 KB cost about a twentieth more of such a
    // picture's time, for files within 0.01 % of the same size.
    thread_local std::vector<std::uint8_t> trialOutput;
    const auto sampleBytes = std::min (size, std::max<std::size_t> (size / (std::size_t) settings.sampleShare, 8192));
    trialOutput.resize (deflatedBandBound (sampleBytes));
    constexpr std::size_t searches = std::size (LongMatchSettings {}.searchesTried);
    std::size_t chosenSearch = 0, chosenBytes = 0;

    const auto withSearch = [&] (std::size_t i) {
        LongMatchSettings s = settings;
        s.shortestMatch = settings.searchesTried[i].shortestMatch;
        s.markAgreement = settings.searchesTried[i].markAgreement;
        s.markSlackBits = settings.searchesTried[i].markSlackBits;
        s.searchDepth = settings.searchesTried[i].searchDepth;
        return s;
    };

    for (std::size_t i = 0; i < searches; ++i)
    {
        auto trial = withSearch (i);
        trial.bandByteCounts = nullptr; // a trial's literals are costed by its sample's counts
        Encoder encoder (trial, state, data, sampleBytes, history, historySize);
        const auto bytes = encoder.encode (false, trialOutput.data(), trialOutput.size());
        const auto margin = (std::size_t) settings.searchesTried[i].marginPerMille;

        if (bytes > 0 && (chosenBytes == 0 || bytes * 1000 < chosenBytes * (1000 - margin)))
            chosenSearch = i, chosenBytes = bytes;
    }

    const auto chosen = withSearch (chosenSearch);
    Encoder encoder (chosen, state, data, size, history, historySize);
    return encoder.encode (lastBand, out, capacity);
}
