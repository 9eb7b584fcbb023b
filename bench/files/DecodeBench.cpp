// The editor's own picture decoding against the framework's loader, on the start-up picture
// (2609 x 2431) as JPEG and as PNG; and what refusing a progressive JPEG of too many scans costs
// next to opening the picture.

#include "codecs/PictureDecoding.h"
#include "resources/EmbeddedResources.h"
#include "tests/support/ProgressiveJpegWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
const juce::MemoryBlock& startupPng()
{
    static const juce::MemoryBlock png = [] {
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (
            juce::ImageFileFormat::loadFrom (startupJpeg, startupJpegSize), stream);
        return stream.getMemoryBlock();
    }();
    return png;
}

void editorDecodesJpeg (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (decodePicture (startupJpeg, startupJpegSize));
}

void frameworkDecodesJpeg (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::ImageFileFormat::loadFrom (startupJpeg, startupJpegSize));
}

void editorDecodesPng (benchmark::State& state)
{
    const auto& png = startupPng();
    for (auto _ : state)
        benchmark::DoNotOptimize (decodePicture (png.getData(), png.getSize()));
}

void frameworkDecodesPng (benchmark::State& state)
{
    const auto& png = startupPng();
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::ImageFileFormat::loadFrom (png.getData(), png.getSize()));
}
// The start-up picture as a legal progressive JPEG of the most scans the script allows, more than
// the decoder accepts.
const juce::MemoryBlock& manyScanJpeg()
{
    static const juce::MemoryBlock jpeg = writeProgressiveJpeg (
        juce::ImageFileFormat::loadFrom (startupJpeg, startupJpegSize), mostProgressiveJpegScans);
    return jpeg;
}

void editorRefusesManyScanJpeg (benchmark::State& state)
{
    const auto& jpeg = manyScanJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize (decodePicture (jpeg.getData(), jpeg.getSize()));
}

// What a decoder without the scan limit spends on the same file.
void frameworkDecodesManyScanJpeg (benchmark::State& state)
{
    const auto& jpeg = manyScanJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::ImageFileFormat::loadFrom (jpeg.getData(), jpeg.getSize()));
}

// Refusing the many-scan file and opening the start-up picture (the same size) in turn; the
// counter refuse/open is the ratio of the two times.
void editorRefusingManyScansAgainstOpeningTheSamePicture (benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    const auto& jpeg = manyScanJpeg();
    clock::duration refusing {}, opening {};

    for (auto _ : state)
    {
        const auto start = clock::now();
        benchmark::DoNotOptimize (decodePicture (jpeg.getData(), jpeg.getSize()));
        const auto refused = clock::now();
        benchmark::DoNotOptimize (decodePicture (startupJpeg, startupJpegSize));
        opening += clock::now() - refused;
        refusing += refused - start;
    }

    state.counters["refuse/open"] = std::chrono::duration<double> (refusing).count()
                                    / std::chrono::duration<double> (opening).count();
}
} // namespace

BENCHMARK (editorDecodesJpeg)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkDecodesJpeg)->Unit (benchmark::kMillisecond);
BENCHMARK (editorDecodesPng)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkDecodesPng)->Unit (benchmark::kMillisecond);
BENCHMARK (editorRefusesManyScanJpeg)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkDecodesManyScanJpeg)->Unit (benchmark::kMillisecond);
BENCHMARK (editorRefusingManyScansAgainstOpeningTheSamePicture)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
