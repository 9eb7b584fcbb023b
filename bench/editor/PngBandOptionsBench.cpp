// Every way the PNG writer can compress a band, measured on one thread over every kind of picture,
// to choose among them by measurement.
//
// Each picture kind (madepictures/PictureKinds.h) is made at its benchmark size, its rows filtered as
// the writer filters them and cut into the writer's bands; then each compressor compresses every
// band in turn on this thread. Printed per kind and compressor: the total size over the framework
// writer's file (`x_framework`) and the seconds. With --bands=FILE, a line per band and compressor
// (kind, band, its bytes, compressed bytes, seconds) goes to FILE as CSV, for trying rules on.
// Each compressor's joined bands are inflated once to check that they give back the rows.
//
// --band-bytes=N measures bands of N bytes instead of the writer's largest bands.
//
//   build/bench/editor/bench_png_band_options [--kinds=plasma,text] [--scale=0.5] [--band-bytes=262144] [--bands=bands.csv]
#include "codecs/BandCompressors.h"
#include "codecs/BandDeflater.h"
#include "codecs/PngEncoder.h"
#include "codecs/PngRows.h"
#include "PictureKinds.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct Option
{
    const char* name;
    BandCompressor compressor;
};

const Option options[] = {
    { "igzip_1", { BandCompressor::igzip, 1 } },
    { "literals_only", { BandCompressor::literalsOnly, 0 } },
    { "zlib_1", { BandCompressor::zlib, 1, Z_DEFAULT_STRATEGY } },
    { "zlib_6", { BandCompressor::zlib, 6, Z_DEFAULT_STRATEGY } },
    { "zlib_6_filtered", { BandCompressor::zlib, 6, Z_FILTERED } },
    { "zlib_huffman_only", { BandCompressor::zlib, 1, Z_HUFFMAN_ONLY } },
    { "zlib_rle", { BandCompressor::zlib, 1, Z_RLE } },
    { "libdeflate_1", { BandCompressor::libdeflate, 1 } },
    { "libdeflate_2", { BandCompressor::libdeflate, 2 } },
    { "libdeflate_3", { BandCompressor::libdeflate, 3 } },
    { "libdeflate_4", { BandCompressor::libdeflate, 4 } },
    { "libdeflate_5", { BandCompressor::libdeflate, 5 } },
    { "libdeflate_6", { BandCompressor::libdeflate, 6 } },
    { "libdeflate_7", { BandCompressor::libdeflate, 7 } },
    { "libdeflate_9", { BandCompressor::libdeflate, 9 } },
    { "long_match", { BandCompressor::longMatch, 16, 0 } },
    { "long_match_5", { BandCompressor::longMatch, 16, 5 } },
    { "long_match_8", { BandCompressor::longMatch, 16, 8 } },
};

std::string argument (int argc, char** argv, const std::string& name)
{
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind ("--" + name + "=", 0) == 0)
            return std::string (argv[i]).substr (name.size() + 3);
    return {};
}

bool listed (const std::string& list, const std::string& name)
{
    return list.empty() || ("," + list + ",").find ("," + name + ",") != std::string::npos;
}

// True when the bands' compressed data, joined, inflates to exactly the filtered rows.
bool inflatesTo (const std::vector<std::uint8_t>& joined, const std::vector<std::uint8_t>& filtered)
{
    std::vector<std::uint8_t> inflated (filtered.size() + 1);
    z_stream inflater {};
    inflateInit2 (&inflater, -15);
    inflater.next_in = const_cast<Bytef*> (joined.data());
    inflater.avail_in = (uInt) joined.size();
    inflater.next_out = inflated.data();
    inflater.avail_out = (uInt) inflated.size();
    const bool whole = inflate (&inflater, Z_FINISH) == Z_STREAM_END && inflater.avail_in == 0;
    inflated.resize (inflater.total_out);
    inflateEnd (&inflater);
    return whole && inflated == filtered;
}

double frameworkPngBytes (const juce::Image& picture)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (picture, stream);
    return (double) stream.getDataSize();
}
} // namespace

int main (int argc, char** argv)
{
    const auto kinds = argument (argc, argv, "kinds");
    const auto scaleText = argument (argc, argv, "scale");
    const double scale = scaleText.empty() ? 1.0 : std::stod (scaleText);
    const auto bandsFile = argument (argc, argv, "bands");
    const auto bandBytesText = argument (argc, argv, "band-bytes");
    const std::size_t largestBandBytes = bandBytesText.empty() ? pngBandBytes : (std::size_t) std::stoul (bandBytesText);
    std::ofstream bandsCsv;

    if (! bandsFile.empty())
    {
        bandsCsv.open (bandsFile);
        bandsCsv << "kind,band,bytes,option,compressed,seconds\n";
    }

    std::printf ("%-24s %-18s %12s %10s\n", "kind", "compressor", "x_framework", "seconds");

    for (const auto& kind : pictureKinds())
    {
        if (! listed (kinds, kind.name))
            continue;

        const auto picture = kind.make (std::max (1, (int) (kind.width * scale)), std::max (1, (int) (kind.height * scale)));
        const double framework = frameworkPngBytes (picture);
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        const PngRows rows (pixels, picture.hasAlphaChannel());

        // The whole picture filtered; bands of the writer's size, each with the bytes before it as history.
        const std::size_t rowBytes = rows.rowBytes + 1;
        std::vector<std::uint8_t> filtered (rowBytes * (std::size_t) pixels.height), previous (rows.rowBytes), current (rows.rowBytes);
        rows.filter (0, pixels.height, previous.data(), current.data(), filtered.data());
        const std::size_t bandBytes = std::max<std::size_t> (1, largestBandBytes / rowBytes) * rowBytes;
        std::vector<std::uint8_t> out (deflatedBandBound (bandBytes));

        for (const auto& option : options)
        {
            double seconds = 0, bytes = 2 + 4 + 57; // the stream's header and checksum, the file's other chunks
            int band = 0;
            std::vector<std::uint8_t> joined;

            for (std::size_t start = 0; start < filtered.size(); start += bandBytes, ++band)
            {
                const auto size = std::min (bandBytes, filtered.size() - start);
                const bool last = start + size == filtered.size();
                const auto begin = std::chrono::steady_clock::now();
                const auto compressed = compressBand (option.compressor, filtered.data() + start, size, filtered.data(), start,
                                                      last, out.data(), out.size());
                const double took = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
                seconds += took;
                bytes += (double) compressed + 12; // each band in a chunk of its own
                joined.insert (joined.end(), out.begin(), out.begin() + (long) compressed);

                if (bandsCsv.is_open())
                    bandsCsv << kind.name << ',' << band << ',' << size << ',' << option.name << ',' << compressed << ',' << took << '\n';
            }

            std::printf ("%-24s %-18s %12.4f %10.3f%s\n", kind.name, option.name, bytes / framework, seconds,
                         inflatesTo (joined, filtered) ? "" : "  (BROKEN: does not inflate to the rows)");
            std::fflush (stdout);
        }
    }

    return 0;
}
