// Speed of the effects engine on a picture of the start-up picture's size (2609 x 2431, ARGB),
// with a plain juce::Image::createCopy and a 51 x 51 cv::GaussianBlur as yardsticks in the same run,
// and on a camera-sized picture, opaque and with soft transparency.
// Every figure is printed again at the end as a ratio to the plain copy (and the sketches to the blur).
//
// Options besides Google Benchmark's own: --opencv-threads=N sets OpenCV's thread count first.
#include "effects/Effects.h"
#include "pictures/PictureMemory.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <iostream>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The embedded start-up picture as ARGB: real photographic content of the right size.
const juce::Image& benchPicture()
{
    static const juce::Image picture = juce::ImageFileFormat::loadFrom (startupJpeg, startupJpegSize)
                                           .convertedToFormat (juce::Image::ARGB);
    return picture;
}

// Camera-sized pictures (6000 x 4000) in the program's picture memory, as Open makes them: the
// bench picture scaled up, opaque, and the same with soft transparency, alpha running from 0 at
// the left edge to 255 at the right along every row (nearly every pixel partly transparent), the
// colours premultiplied by it. The two are timed in pairs under the same conditions.
const juce::Image& opaqueCameraPicture()
{
    static const juce::Image picture = copyIntoPictureMemory (benchPicture().rescaled (6000, 4000, juce::Graphics::mediumResamplingQuality));
    return picture;
}

const juce::Image& semiTransparentCameraPicture()
{
    static const juce::Image picture = []
    {
        auto image = opaqueCameraPicture().createCopy();
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < data.height; ++y)
        {
            for (int x = 0; x < data.width; ++x)
            {
                auto* pixel = (juce::PixelARGB*) data.getPixelPointer (x, y);
                pixel->setARGB ((juce::uint8) (x * 255 / (data.width - 1)), pixel->getRed(), pixel->getGreen(), pixel->getBlue());
                pixel->premultiply();
            }
        }
        return image;
    }();
    return picture;
}

// Copies the pixels of `from` into `to` (same size and format) without allocating.
void restorePixels (const juce::Image& from, juce::Image& to)
{
    const juce::Image::BitmapData src (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (to, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < src.height; ++y)
        std::memcpy (dst.getLinePointer (y), src.getLinePointer (y), (size_t) (src.width * src.pixelStride));
}

void plainCopy (benchmark::State& state)
{
    const auto& picture = benchPicture();
    for (auto _ : state)
    {
        auto copy = picture.createCopy();
        benchmark::DoNotOptimize (copy);
    }
}

void gaussianBlur51 (benchmark::State& state)
{
    cv::Mat grey (benchPicture().getHeight(), benchPicture().getWidth(), CV_8UC1);
    cv::randu (grey, 0, 256);
    cv::Mat blurred;
    for (auto _ : state)
    {
        cv::GaussianBlur (grey, blurred, cv::Size (51, 51), 0, 0, cv::BORDER_REFLECT_101);
        benchmark::DoNotOptimize (blurred.data);
    }
}

void applyEffectTo (benchmark::State& state, const juce::Image& original)
{
    const int effect = (int) state.range (0);
    auto picture = original.createCopy();
    for (auto _ : state)
    {
        state.PauseTiming();
        restorePixels (original, picture);
        state.ResumeTiming();
        applyEffect (picture, effect);
    }
}

void applyEffectToPicture (benchmark::State& state) { applyEffectTo (state, benchPicture()); }
void applyEffectToOpaqueCameraPicture (benchmark::State& state) { applyEffectTo (state, opaqueCameraPicture()); }
void applyEffectToSemiTransparentCameraPicture (benchmark::State& state) { applyEffectTo (state, semiTransparentCameraPicture()); }

void composeWithWatermark (benchmark::State& state, bool watermark, const juce::Image& source = benchPicture())
{
    sourceImage = source;
    effectImage = sourceImage.createCopy();
    applyEffect (effectImage, 3);
    watermarkPath.clear();
    watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
    watermarkEnabled = watermark;
    for (auto _ : state)
        composeResult (0.6f);
    resultImage = {};
}

void composeResultWithoutWatermark (benchmark::State& state) { composeWithWatermark (state, false); }
void composeResultWithWatermark (benchmark::State& state) { composeWithWatermark (state, true); }
void composeOpaqueCameraResult (benchmark::State& state) { composeWithWatermark (state, false, opaqueCameraPicture()); }
void composeSemiTransparentCameraResult (benchmark::State& state) { composeWithWatermark (state, false, semiTransparentCameraPicture()); }

void makeThumbnailBaseOfPicture (benchmark::State& state)
{
    sourceImage = benchPicture();
    for (auto _ : state)
        makeThumbnailBase();
}

// What the effect list does after Open: twenty effects, each on its own copy of the 150 x 150 base.
void rebuildThumbnails (benchmark::State& state)
{
    sourceImage = benchPicture();
    makeThumbnailBase();
    for (auto _ : state)
    {
        for (const auto& row : effectTable)
        {
            auto thumbnail = thumbnailBase.createCopy();
            applyEffect (thumbnail, row.first);
            benchmark::DoNotOptimize (thumbnail);
        }
    }
}

const std::vector<std::string>& registrationOrder()
{
    static const std::vector<std::string> order { "plainCopy", "gaussianBlur51", "applyEffectToPicture",
                                                  "composeResultWithoutWatermark", "composeResultWithWatermark",
                                                  "makeThumbnailBaseOfPicture", "rebuildThumbnails",
                                                  "applyEffectToOpaqueCameraPicture", "applyEffectToSemiTransparentCameraPicture",
                                                  "composeOpaqueCameraResult", "composeSemiTransparentCameraResult" };
    return order;
}

// Console output as usual, and the real time of every benchmark kept for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        // With repetitions the medians are kept, else the single runs.
        for (const auto& run : runs)
        {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times.emplace_back (run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args),
                                    run.GetAdjustedRealTime());
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                times.emplace_back (run.benchmark_name(), run.GetAdjustedRealTime()); // all in milliseconds
        }
        ConsoleReporter::ReportRuns (runs);
    }

    void printRatios() const
    {
        const auto find = [this] (const std::string& name)
        {
            return std::find_if (times.begin(), times.end(), [&] (const auto& t) { return t.first == name; });
        };
        const auto copy = find ("plainCopy");
        const auto blur = find ("gaussianBlur51");
        if (copy == times.end())
            return;

        // Registration order (the runs may have been interleaved at random).
        const auto rank = [] (const std::string& name)
        {
            const auto slash = name.find ('/');
            const auto function = name.substr (0, slash);
            const auto& order = registrationOrder();
            const auto index = std::find (order.begin(), order.end(), function) - order.begin();
            return std::pair { (int) index, slash == std::string::npos ? 0 : std::atoi (name.c_str() + slash + 1) };
        };
        auto sorted = times;
        std::stable_sort (sorted.begin(), sorted.end(), [&] (const auto& a, const auto& b) { return rank (a.first) < rank (b.first); });

        std::cout << "\nRatios (real time; OpenCV threads: " << cv::getNumThreads() << ")\n";
        std::cout << juce::String ("benchmark").paddedRight (' ', 44) << "  x copy   x blur\n";
        for (const auto& [name, time] : sorted)
        {
            std::cout << juce::String (name).paddedRight (' ', 44)
                      << juce::String (time / copy->second, 2).paddedLeft (' ', 8);
            if (blur != times.end())
                std::cout << juce::String (time / blur->second, 2).paddedLeft (' ', 9);
            std::cout << "\n";
        }

        // Each semi-transparent camera-sized row against the same work on the opaque picture.
        std::cout << "\nCamera-sized picture (6000 x 4000): semi-transparent against opaque\n";
        for (const auto& [name, time] : sorted)
        {
            const auto opaque = find (juce::String (name).replace ("SemiTransparent", "Opaque").toStdString());
            if (name.find ("SemiTransparent") != std::string::npos && opaque != times.end())
                std::cout << juce::String (name).paddedRight (' ', 48) << juce::String (time / opaque->second, 2).paddedLeft (' ', 8) << "\n";
        }
    }

private:
    std::vector<std::pair<std::string, double>> times; // in the order the runs ended
};
} // namespace

BENCHMARK (plainCopy)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (gaussianBlur51)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (applyEffectToPicture)->DenseRange (0, 19)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (composeResultWithoutWatermark)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (composeResultWithWatermark)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (makeThumbnailBaseOfPicture)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (rebuildThumbnails)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (applyEffectToOpaqueCameraPicture)->DenseRange (0, 14)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (applyEffectToSemiTransparentCameraPicture)->DenseRange (0, 14)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (composeOpaqueCameraResult)->Unit (benchmark::kMillisecond)->MinTime (0.2);
BENCHMARK (composeSemiTransparentCameraResult)->Unit (benchmark::kMillisecond)->MinTime (0.2);

int main (int argc, char** argv)
{
    // By default every benchmark runs five times in random order and the medians are compared, so
    // that a change in the machine's load during the run weighs on all figures alike. Options given
    // on the command line come later and win.
    std::string repetitions = "--benchmark_repetitions=5", interleaving = "--benchmark_enable_random_interleaving=true",
                aggregatesOnly = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args { argv[0], repetitions.data(), interleaving.data(), aggregatesOnly.data() };

    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--opencv-threads=", 17) == 0)
            cv::setNumThreads (std::atoi (argv[i] + 17));
        else
            args.push_back (argv[i]);
    }
    int count = (int) args.size();

    benchmark::Initialize (&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
