// The editor's own picture decoding against the framework's loader, on the start-up picture
// (2609 x 2431) as JPEG and as PNG.

#include "codecs/PictureDecoding.h"
#include "resources/EmbeddedResources.h"

#include <benchmark/benchmark.h>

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
} // namespace

BENCHMARK (editorDecodesJpeg)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkDecodesJpeg)->Unit (benchmark::kMillisecond);
BENCHMARK (editorDecodesPng)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkDecodesPng)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
