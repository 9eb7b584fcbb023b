// Saving a camera-sized picture as PNG, as ratios measured in one run.
//
// A 6000 x 4000 photo-like picture and a 6000 x 4000 graphic (gradient, flat shapes, lines) are made
// at run time, and both again at 12000 x 8000 (96 megapixels). Each row times one way of writing a
// picture and, in turn with it, decoding the JPEG file of the photo of the same size (what Open
// spends on it), and reports:
//   x_jpeg_decode    writing time / JPEG decoding time (the target for Save: at most 2)
//   size_x_framework file size / the size of the framework's own PNG writer's file (at most 1.02)
//   MB               the file's size
// Rows: the framework's PNG writer (juce::PNGImageFormat) into memory, and the editor's Save of a PNG
// (writePictureSafely: encoded, written to a new file, flushed to the disk and renamed over the target).
//
//   build/bench/editor/bench_png_save                  (add --benchmark_filter=6000 for the 24-megapixel rows alone)
#include "editor/ImageFileActions.h"
#include "codecs/PictureDecoding.h"
#include "MadePictures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>
#include <map>
#include <memory>

namespace
{
enum Kind
{
    photo,
    graphic
};

struct Sample
{
    juce::Image picture;
    juce::MemoryBlock photoJpeg; // the photo of the same size as a JPEG file, decoded as the reference
    double frameworkPngBytes = 0; // measured on first use
};

Sample& sample (Kind kind, int width, int height)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Sample>> samples;
    auto& made = samples[{ kind, width, height }];

    if (made == nullptr)
    {
        made = std::make_unique<Sample>();
        made->picture = kind == photo ? makePhotoLikePicture (width, height) : makeGraphicPicture (width, height);

        const auto photoPicture = kind == photo ? made->picture : makePhotoLikePicture (width, height);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.9f);
        juce::MemoryOutputStream stream (made->photoJpeg, false);
        jpeg.writeImageToStream (photoPicture, stream);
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
        benchmark::DoNotOptimize (decodePicture (s.photoJpeg.getData(), s.photoJpeg.getSize()));
        decoding += secondsSince (decodeStart);

        writing += written;
        state.SetIterationTime (written);
    }

    state.counters["x_jpeg_decode"] = writing / decoding;
    state.counters["MB"] = bytes / 1.0e6;

    if (compareSizes)
        state.counters["size_x_framework"] = bytes / frameworkPngBytes (s);
}

void jpegDecodeOfThePhoto (benchmark::State& state)
{
    auto& s = sample (photo, (int) state.range (0), (int) state.range (1));

    for (auto _ : state)
        benchmark::DoNotOptimize (decodePicture (s.photoJpeg.getData(), s.photoJpeg.getSize()));
}

void frameworkPngWriter (benchmark::State& state)
{
    auto& s = sample ((Kind) state.range (2), (int) state.range (0), (int) state.range (1));

    writeAgainstJpegDecode (state, s, [&] {
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (s.picture, stream);
        s.frameworkPngBytes = (double) stream.getDataSize();
        return s.frameworkPngBytes;
    }, false);
}

void editorSavesPng (benchmark::State& state)
{
    auto& s = sample ((Kind) state.range (2), (int) state.range (0), (int) state.range (1));
    const juce::TemporaryFile target (".png");

    writeAgainstJpegDecode (state, s, [&] {
        if (writePictureSafely (s.picture, target.getFile()).failed())
            state.SkipWithError ("the picture was not saved");
        return (double) target.getFile().getSize();
    }, true);
}

void camerasAndNinetySixMegapixels (benchmark::internal::Benchmark* b)
{
    for (const auto& [width, height] : { std::pair (6000, 4000), std::pair (12000, 8000) })
    {
        b->Args ({ width, height, photo });
        b->Args ({ width, height, graphic });
    }
}
} // namespace

BENCHMARK (jpegDecodeOfThePhoto)->Args ({ 6000, 4000 })->Args ({ 12000, 8000 })->Unit (benchmark::kMillisecond);
// The framework's writer takes seconds: one run of each.
BENCHMARK (frameworkPngWriter)->Apply (camerasAndNinetySixMegapixels)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
// The editor's Save: the median of 9 runs of one save each.
BENCHMARK (editorSavesPng)->Apply (camerasAndNinetySixMegapixels)->Iterations (1)->Repetitions (9)->ReportAggregatesOnly (true)
    ->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
