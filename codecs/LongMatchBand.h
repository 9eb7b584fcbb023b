#pragma once
// A band compressed by the writer's own deflate encoder, made for filtered rows with fine detail
// (photos enlarged from JPEG files, soft-edged cut-outs, plasma, dithers, screenshots).
//
// On such rows most short matches are ones by chance, which cost more than the literals they
// replace; the matches that pay are longer the fewer bits a literal takes. So the shortest match
// searched is set per band from its bytes' entropy (about a match's bits over a literal's), and a
// match found is taken only when its estimated bits (length and distance codes and their extra
// bits) are fewer than those of the literals it replaces, each costed by its frequency in the band.
// Positions whose latest predecessor with the same hash does not agree in those first bytes are
// passed over as literals without a search. The search is zlib's lazy one: a match is held back
// for one byte, and given up for a better one starting there. Matches reach into the 32 KiB before
// the band. Blocks have Huffman codes of their own (or are stored, where that is smaller).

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
    int markAgreement = 16;     // 4 to 16: a position whose latest candidate agrees this far is searched even when that saves nothing
    int shortestMatch = 0;      // 4 to 8: the bytes hashed, so the shortest match that is found; 0 to choose a search below

    // The searches a band chooses from, fastest first: each encodes a sample of the band (this
    // share of it, at least 16 KB), and a later one is taken when its sample is smaller than that
    // of the one taken so far by at least its margin (in thousandths).
    struct Search
    {
        int shortestMatch, markAgreement, markSlackBits, searchDepth, marginPerMille;
    };
    Search searchesTried[3] = { { 6, 16, 0, 4, 0 }, { 6, 16, 4, 8, 5 }, { 8, 8, 0, 16, 20 } };
    int sampleShare = 64;
};

// As compressBand (BandCompressors.h) for the encoder with `settings`. Each thread keeps its
// tables and buffers (about 1.5 MB with bands of 1 MB) for its next band.
std::size_t longMatchBand (const LongMatchSettings& settings, const std::uint8_t* data, std::size_t size,
                           const std::uint8_t* history, std::size_t historySize, bool lastBand, std::uint8_t* out,
                           std::size_t capacity);
