#include "BandDeflater.h"

#include "BandCompressors.h"
#include "LiteralsOnlyBlock.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// How a band is compressed, chosen from its own bytes (measured with bench_png_band_options over
// every kind of picture in madepictures/PictureKinds.h at its benchmark size, one thread, against
// the framework's writer: zlib level 6 with the filtered strategy over the whole picture):
//
// 1. igzip's output at its fast level is measured on eight slices of 32 KB spread over the band
//    and scaled to the band (four slices of 16 KB in a band of 128 to 512 KB, and a smaller band
//    is compressed whole), and the band's literals-only block (a Huffman code for its byte
//    counts, no matches) is sized from the counts.
//    Both are cheap: about 0.06 s for 24 megapixels on one thread, where igzip over every band
//    takes 0.1-0.25 s and the framework 4-14 s. The slices give nearly the whole band's measure:
//    only a few bands near a limit below change sides, and the files' sizes change by less than
//    0.1 % but for text (drawn bands and bands of repeats trade places: 0.793 to 0.799). The
//    smaller slices of a small picture's bands (256 KB in a full-HD screenshot) save about a
//    twentieth of its time; where they show igzip shrinking the band threefold or more, the band
//    is compressed whole after all, since its kind then rests on limits the smaller slices miss
//    (text and graphics of 1-5 megapixels come out up to 1.7 % larger on the slices alone).
// 2. Noise decides the rest. A band is dominated by noise when its literals take half of it or
//    more and igzip's matches save less than 5 % of them (strong camera noise), or when its
//    literals take a third of it or more and igzip's matches make it 10 % larger than they are
//    (light sensor noise over smooth shades, as in a sky: the matches are chance ones and cost
//    more than the literals they replace). A deeper search finds nothing there either (it gives
//    1.00-1.06 of the literals), so the smaller of the two is kept, igzip's now over the whole
//    band: the literals-only block, on such pictures 0.94-1.00 of the framework's size.
//    No one measure tells a noisy band. A real photo's bands have as many literals as strong
//    noise's, but igzip saves 10-15 % of them, and a deep search 20 %. A smooth enlarged photo's
//    can have as many literals as a sky's with igzip no worse than them, and a deep search saves
//    10 %; a plasma's have igzip as much worse than the literals as a sky's, but only a sixth of
//    the band in literals, and a deep search saves up to 13 %.
// 3. Otherwise the band has real repeats and a deeper search pays:
//    - a band that igzip already shrinks eightfold (flat areas, text, line art, drawn graphics) is
//      compressed by libdeflate at level 7: over such bands it gives smaller blocks than zlib's
//      default level, even primed with the data before the band, in about half zlib's time (per
//      24 megapixels on one thread, over those bands alone: text 2.29 MB in 0.14 s against zlib's
//      2.40 MB in 0.30 s, line art 1.52 MB in 0.10 s against 1.61 MB in 0.19 s, a graphic 2.63 MB
//      in 0.20 s against 2.65 MB in 0.42 s, a cut-out's transparent parts 0.57 MB in 0.07 s
//      against 0.58 MB in 0.12 s), where libdeflate 6 gives a graphic's 2.82 MB;
//    - a drawn band, one that igzip shrinks fourfold, to less than 65 % of its literals (text,
//      line art and graphics between their repeats), is compressed by libdeflate at level 6: short
//      matches near by pay there, which the long-match encoder does not look for (on the graphic's
//      bands of a small picture it gives 1.04-1.24 of zlib's filtered strategy, libdeflate 6
//      0.95-1.18), and libdeflate finds them at about half zlib's time (text 0.78 in 0.6 s against
//      zlib's 0.82 in 1.0 s). The nearest of the fine-detail bands, a dither's, have igzip at
//      69-96 % of their literals;
//    - every other band, of fine detail (enlarged photos, screenshots, soft-edged cut-outs,
//      plasma, dithers), is compressed by the writer's own long-match encoder (LongMatchBand.h),
//      primed with the data before it. Per 24 megapixels on one thread: the start-up photo
//      enlarged 1.003 of the framework's size in 0.85 s, where libdeflate 4 gives 1.000 in 1.12 s
//      and then needs its last block found (0.14 s more); the wide photo 1.009 in 0.85 s against
//      1.017 in 0.76 s; a screenshot 1.007 in 0.68 s against 0.992 in 0.74 s; a small photo
//      enlarged 0.95 in 0.63 s, a cut-out 0.95 in 1.0 s, a plasma 0.93 in 0.86 s, a dither 1.01
//      in 0.63 s, where libdeflate 4 gives 1.03-1.07 in 0.5-1.0 s, libdeflate 6 1.00-1.02 in
//      1.0-1.6 s and zlib 1.00 in 2.6-5.8 s. The full-HD screenshot's small bands: 1.00 of the
//      framework's size in two thirds of libdeflate 4's time (0.96) and the search for its last
//      blocks;
//    - a band that igzip shrinks 64-fold or more (nearly one colour) is also compressed by zlib's
//      run-length strategy (matches one byte back only), whose blocks are often smaller on such
//      bands (one colour: 0.98 of the framework's size against libdeflate 7's 1.06); it costs
//      little there.
//    The smallest of the candidates is kept.
namespace
{
// A band is dominated by noise when its literals-only block takes at least 1 / strongNoiseShare of
// it while igzip's output is at least fewMatchesPercent of the literals, or when the literals take
// at least 1 / lightNoiseShare of it while igzip's output is at least chanceMatchesPercent of them.
constexpr std::size_t strongNoiseShare = 2, fewMatchesPercent = 95;
constexpr std::size_t lightNoiseShare = 3, chanceMatchesPercent = 110;

// A band that igzip shrinks to less than 1 / repetitiveShare of its size is mostly repeats; to less
// than 1 / nearlyFlatShare, nearly one colour.
constexpr std::size_t repetitiveShare = 8, nearlyFlatShare = 64;

// A band that igzip shrinks to less than 1 / drawnShare of its size, to less than drawnPercent of
// its literals, is drawn: short matches near by pay there.
constexpr std::size_t drawnShare = 4, drawnPercent = 65;

constexpr BandCompressor fast { BandCompressor::igzip, 1 };
constexpr BandCompressor forRepeats { BandCompressor::libdeflate, 7 };
constexpr BandCompressor forRuns { BandCompressor::zlib, 6, Z_RLE };
constexpr BandCompressor forDrawing { BandCompressor::libdeflate, 6 };
constexpr BandCompressor forFineDetail { BandCompressor::longMatch, 16, 0 };

std::vector<std::uint8_t>& candidateBuffer (std::size_t size)
{
    thread_local std::vector<std::uint8_t> buffer;

    if (buffer.size() < size)
        buffer.resize (size);

    return buffer;
}

// igzip's output for a band is estimated from slices spread evenly over it, each primed with the
// band's bytes before it, in bands large enough that every slice has a whole window of them
// before it; smaller bands are compressed whole.
struct Slices
{
    std::size_t count, bytes;
};

constexpr Slices bandSlices { 8, 32 * 1024 };
constexpr Slices smallBandSlices { 4, 16 * 1024 };
constexpr std::size_t smallestSampledBand = 2 * bandSlices.count * bandSlices.bytes;
constexpr std::size_t smallestSmallSampledBand = 2 * smallBandSlices.count * smallBandSlices.bytes;

// A small band whose slices igzip shrinks to less than 1 / fewLiteralsShare of their size is
// compressed whole all the same.
constexpr std::size_t fewLiteralsShare = 3;

// igzip's output for the band scaled from its slices' (each slice ends with an empty stored block,
// as a band does), or 0 when it failed on one of them.
std::size_t sampledFastBytes (const std::uint8_t* data, std::size_t size, Slices slices, std::uint8_t* out, std::size_t capacity)
{
    std::size_t sampleBytes = 0;

    for (std::size_t k = 0; k < slices.count; ++k)
    {
        const auto at = std::max (deflateWindowBytes, (size - slices.bytes) * (2 * k + 1) / (2 * slices.count));
        const auto bytes = compressBand (fast, data + at, slices.bytes, data, at, false, out, capacity);

        if (bytes == 0)
            return 0;

        sampleBytes += bytes;
    }

    return sampleBytes * size / (slices.count * slices.bytes);
}
} // namespace

std::size_t deflateBand (const std::uint8_t* data, std::size_t size, const std::uint8_t* history,
                         std::size_t historySize, bool lastBand, std::uint8_t* out)
{
    const auto capacity = deflatedBandBound (size);
    const LiteralsOnlyBlock literals (data, size);
    const auto literalBytes = literals.bytes (lastBand);

    // Compressed sizes; 0 is a compressor that failed, which the literals always stand in for.
    // igzip's whole output is a candidate only where the band is not sampled, or noisy.
    std::size_t bestBytes = 0, fastBytes = 0;
    bool sampled = false;

    if (size >= smallestSampledBand)
    {
        fastBytes = sampledFastBytes (data, size, bandSlices, out, capacity);
        sampled = true;
    }
    else if (size >= smallestSmallSampledBand)
    {
        fastBytes = sampledFastBytes (data, size, smallBandSlices, out, capacity);
        sampled = fastBytes * fewLiteralsShare >= size;
    }

    if (! sampled)
        fastBytes = bestBytes = compressBand (fast, data, size, history, historySize, lastBand, out, capacity);

    if (fastBytes == 0)
        fastBytes = capacity;

    const bool noisy = (literalBytes * strongNoiseShare >= size && fastBytes * 100 >= literalBytes * fewMatchesPercent)
                       || (literalBytes * lightNoiseShare >= size && fastBytes * 100 >= literalBytes * chanceMatchesPercent);

    if (noisy && sampled)
        bestBytes = compressBand (fast, data, size, history, historySize, lastBand, out, capacity);

    // Keeps a candidate's output when it is smaller than the best so far.
    const auto tryDeeper = [&] (const BandCompressor& deeper) {
        auto& candidate = candidateBuffer (capacity);
        const auto deeperBytes = compressBand (deeper, data, size, history, historySize, lastBand, candidate.data(), capacity,
                                              literals.byteCounts());

        if (deeperBytes > 0 && (bestBytes == 0 || deeperBytes < bestBytes))
        {
            std::memcpy (out, candidate.data(), deeperBytes);
            bestBytes = deeperBytes;
        }
    };

    const bool repetitive = fastBytes * repetitiveShare < size;
    const bool drawn = fastBytes * drawnShare < size && fastBytes * 100 < literalBytes * drawnPercent;

    if (! noisy)
        tryDeeper (repetitive ? forRepeats : drawn ? forDrawing : forFineDetail);

    if (fastBytes * nearlyFlatShare < size)
        tryDeeper (forRuns);

    if (bestBytes == 0 || literalBytes < bestBytes)
        return literals.write (data, size, lastBand, out);

    return bestBytes;
}
