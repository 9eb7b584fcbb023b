#pragma once
// A band compressed by the writer's own deflate encoder, made for filtered rows with fine detail
// (photos enlarged from JPEG files, soft-edged cut-outs, plasma, dithers, screenshots).
//
// On such rows most short matches are ones by chance, which cost more than the literals they
// replace. So a match is taken only when its estimated bits (length and distance codes and their
// extra bits, learnt from the block before) are fewer than those of the literals it replaces, each
// literal costed by its byte's frequency in the band; and most positions are not searched at all:
// every position is hashed (over the shortest match's bytes) and chained, and only those whose
// latest predecessor with the same hash agrees with them far enough to save bits, or nearly, are
// searched down the chain; the others are literals. The search is zlib's lazy one: a match is held
// back for one byte, and given up for a better one starting there. Matches reach into the 32 KiB
// before the band. Blocks have Huffman codes of their own (or are stored, where that is smaller).
//
// No one search suits every band: enlarged photos and screenshots want matches of 6 bytes and a
// search of some depth, dithers matches of 8 and a deep search, plasma and cut-outs little search
// at all. Each band encodes a small sample of its first bytes with each of searchesTried and keeps
// the fastest one whose sample is nearly the smallest; the choice, like everything else here,
// depends on the band's bytes and the bytes before it alone.

#include <cstddef>
#include <cstdint>

struct LongMatchSettings
{
    int searchDepth = 16;       // how many earlier places with the same hash are tried per position
    int goodLength = 8;         // when a match this long is held, a quarter of searchDepth is searched for a better one
    int niceLength = 128;       // a match at least this long is taken at once, without searching on
    int lazyBelow = 32;         // a match shorter than this is held back a byte to see whether a better one follows
    int blockBytes = 65536;     // about how many bytes of the band one block covers
    int lengthSymbolBits = 8;   // the estimated bits of a length code, before a block has been made
    int distanceSymbolBits = 5; // the estimated bits of a distance code, before a block has been made
    bool adaptiveCosts = true;  // later blocks' matches costed with the codes of the block before
    int markSlackBits = 8;      // a position is searched when its latest candidate comes this near to saving bits
    int markAgreement = 15;     // 4 to 15: a position whose latest candidate agrees this far is searched even when that saves nothing
    int shortestMatch = 0;      // 4 to 8: the bytes hashed, so the shortest match that is found; 0 to choose a search below
    const std::uint64_t* bandByteCounts = nullptr; // how often each byte value occurs in the band, when the caller has counted them

    // The searches a band chooses from, fastest first: each encodes a sample of the band (this
    // share of it, at least 8 KB), and a later one is taken when its sample is smaller than that
    // of the one taken so far by at least its margin (in thousandths).
    struct Search
    {
        int shortestMatch, markAgreement, markSlackBits, searchDepth, marginPerMille;
    };
    Search searchesTried[3] = { { 6, 15, 0, 4, 0 }, { 6, 15, 4, 8, 5 }, { 8, 8, 0, 8, 20 } };
    int sampleShare = 64;
};

// As compressBand (BandCompressors.h) for the encoder with `settings`. Each thread keeps its
// tables and buffers (about 1.5 MB with bands of 1 MB) for its next band. Throws std::bad_alloc
// when they cannot get their memory.
std::size_t longMatchBand (const LongMatchSettings& settings, const std::uint8_t* data, std::size_t size,
                           const std::uint8_t* history, std::size_t historySize, bool lastBand, std::uint8_t* out,
                           std::size_t capacity);
