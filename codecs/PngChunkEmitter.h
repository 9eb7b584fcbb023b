#pragma once
// Handing the compressed bands of a PNG file's stream to a sink in file order while later bands are
// still being compressed: each band's part of the stream goes out in an IDAT chunk once it and all
// the bands before it are done. Bands that compress to little (flat colour) share a chunk, as many
// whole ones as fit in the largest chunk, rather than each paying for a chunk of its own; a chunk's
// CRC is joined from its bands'. The last band ends the stream with its checksum, joined from all
// the bands', and the file with the IEND chunk.

#include "PngFileSink.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// One band's finished part of the stream, at `data` (where its compressor put it).
struct CompressedBand
{
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;          // the first band's begin with the stream's header
    std::size_t filteredBytes = 0;  // how many bytes of filtered rows it holds
    std::uint32_t adler = 1;        // Adler-32 of its filtered rows
    std::uint32_t crc = 0;          // CRC-32 of its bytes
};

class PngChunkEmitter
{
public:
    // For `bandCount` bands, chunks of at most `largestChunk` bytes of data unless one band alone is
    // larger. The signature and header chunk must have gone to the sink already.
    PngChunkEmitter (PngFileSink& sink, std::size_t bandCount, std::size_t largestChunk);

    // Band `index` is done; hands over what is now in order. Safe to call from any thread; the
    // band's bytes must stay in place until the last band has been handed over.
    void bandDone (std::size_t index, const CompressedBand& band);

    // No more bands will come (one failed): nothing more is handed over.
    void stop();

    // True once the whole file, IEND included, has gone to the sink.
    bool finished() const;

    // True when the sink refused bytes.
    bool sinkRefused() const;

private:
    void handOverInOrder();
    void addToChunk (const CompressedBand& band, bool last);
    void closeChunk();
    bool send (const std::uint8_t* data, std::size_t size);

    PngFileSink& sink;
    const std::size_t largestChunk;
    mutable std::mutex lock;
    std::vector<CompressedBand> bands;
    std::vector<bool> done;
    std::size_t next = 0;                        // the first band not yet handed over
    std::vector<CompressedBand> chunk;           // the bands of the chunk being gathered
    std::size_t chunkBytes = 0;
    std::uint32_t streamAdler = 1;               // of the bands handed over so far
    std::uint8_t streamChecksum[4] {};           // the stream's checksum, after the last band
    bool stopped = false, refused = false, complete = false;
};
