// Saving pictures of every kind as PNG, as ratios measured in one run.
//
// Every kind of picture of madepictures/PictureKinds.h (photos noisy and enlarged, a soft-edged
// cut-out, smooth pictures with little noise, a dithered picture, screenshots, text, line art, a
// graphic, one flat colour; most at 6000 x 4000, a wide enlarged photo at 8830 x 2717 and a
// full-HD screenshot) is made at run time, and the noisy photo and the graphic again at 12000 x 8000
// (96 megapixels). Each row times one way of writing a picture and, in turn with it, decoding the
// JPEG file of a photo of the same size (the noisy photo: what Open spends on such a picture), and
// reports:
//   x_jpeg_decode    writing time / JPEG decoding time (the target for Save: at most 2)
//   size_x_framework file size / the size of the framework's own PNG writer's file (at most 1.02)
//   MB               the file's size
// Rows: the framework's PNG writer (juce::PNGImageFormat) into memory, one run each, and the
// editor's Save of a PNG (writePictureSafely: encoded, written to a new file, flushed to the disk
// and renamed over the target), the median of 9.
//
//   build/bench/editor/bench_png_save                  (add --benchmark_filter=editor for the Save rows alone)
#include "editor/ImageFileActions.h"
#include "codecs/PictureDecoding.h"
#include "MadePictures.h"
#include "PictureKinds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace
{
struct Sample
{
    juce::Image picture;
    const juce::MemoryBlock* photoJpeg = nullptr; // a photo of the same size as a JPEG file, decoded as the reference
    double frameworkPngBytes = 0;                 // measured on first use
};

const juce::MemoryBlock& photoJpegOfSize (int width, int height)
{
    static std::map<std::pair<int, int>, juce::MemoryBlock> jpegs;
    auto& jpeg = jpegs[{ width, height }];

    if (jpeg.isEmpty())
    {
        juce::JPEGImageFormat format;
        format.setQuality (0.9f);
        juce::MemoryOutputStream stream (jpeg, false);
        format.writeImageToStream (makePhotoLikePicture (width, height), stream);
    }

    return jpeg;
}

// The pictures are made when their first row runs, and kept for the rows after it.
Sample& sample (const PictureKind& kind, int width, int height)
{
    static std::map<std::tuple<std::string, int, int>, std::unique_ptr<Sample>> samples;
    auto& made = samples[{ kind.name, width, height }];

    if (made == nullptr)
    {
        made = std::make_unique<Sample>();
        made->picture = kind.make (width, height);
        made->photoJpeg = &photoJpegOfSize (width, height);
    }

    return *made;
}

double frameworkPngBytes (Sample& s)
{
    if (s.frameworkPngBytes == 0)
    {
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (s.picture, stream);
        s.frameworkPngBytes = (double) stream.getDataSize();
    }

    return s.frameworkPngBytes;
}

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Runs `write` (which returns the file's size) and a JPEG decode of the photo in turn; the
// benchmark's time is that of `write` alone.
template <typename Write>
void writeAgainstJpegDecode (benchmark::State& state, Sample& s, Write&& write, bool compareSizes)
{
    double writing = 0, decoding = 0, bytes = 0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        bytes = write();
        const double written = secondsSince (start);

        const auto decodeStart = Clock::now();
        benchmark::DoNotOptimize (decodePicture (s.photoJpeg->getData(), s.photoJpeg->getSize()));
        decoding += secondsSince (decodeStart);

        writing += written;
        state.SetIterationTime (written);
    }

    state.counters["x_jpeg_decode"] = writing / decoding;
    state.counters["MB"] = bytes / 1.0e6;

    if (compareSizes)
        state.counters["size_x_framework"] = bytes / frameworkPngBytes (s);
}

void frameworkPngWriter (benchmark::State& state, const PictureKind& kind, int width, int height)
{
    auto& s = sample (kind, width, height);

    writeAgainstJpegDecode (state, s, [&] {
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (s.picture, stream);
        s.frameworkPngBytes = (double) stream.getDataSize();
        return s.frameworkPngBytes;
    }, false);
}

void editorSavesPng (benchmark::State& state, const PictureKind& kind, int width, int height)
{
    auto& s = sample (kind, width, height);
    const juce::TemporaryFile target (".png");

    writeAgainstJpegDecode (state, s, [&] {
        if (writePictureSafely (s.picture, target.getFile()).failed())
            state.SkipWithError ("the picture was not saved");
        return (double) target.getFile().getSize();
    }, true);
}

// Every kind at its benchmark size, then the noisy photo and the graphic at 96 megapixels.
std::vector<std::tuple<PictureKind, int, int>> rows()
{
    std::vector<std::tuple<PictureKind, int, int>> all;

    for (const auto& kind : pictureKinds())
        all.emplace_back (kind, kind.width, kind.height);

    for (const auto& kind : pictureKinds())
        if (std::string (kind.name) == "noisy_photo" || std::string (kind.name) == "graphic")
            all.emplace_back (kind, 12000, 8000);

    return all;
}

void jpegDecodeOfThePhoto (benchmark::State& state, int width, int height)
{
    const auto& jpeg = photoJpegOfSize (width, height);

    for (auto _ : state)
        benchmark::DoNotOptimize (decodePicture (jpeg.getData(), jpeg.getSize()));
}
} // namespace

int main (int argc, char** argv)
{
    for (const auto& [kind, width, height] : rows())
    {
        const auto name = std::string (kind.name) + "/" + std::to_string (width) + "x" + std::to_string (height);
        benchmark::RegisterBenchmark (("jpegDecodeOfThePhoto/" + name).c_str(), jpegDecodeOfThePhoto, width, height)
            ->Unit (benchmark::kMillisecond);
        // The framework's writer takes seconds: one run.
        benchmark::RegisterBenchmark (("frameworkPngWriter/" + name).c_str(), frameworkPngWriter, kind, width, height)
            ->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
        // The editor's Save: the median of 9 runs of one save each.
        benchmark::RegisterBenchmark (("editorSavesPng/" + name).c_str(), editorSavesPng, kind, width, height)
            ->Iterations (1)->Repetitions (9)->ReportAggregatesOnly (true)->UseManualTime()->Unit (benchmark::kMillisecond);
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
