// Picture memory on a camera-sized picture, in one run:
//
// 1. juce::Image::createCopy of a 6000 x 4000 picture (RGB, as a JPEG opens, and ARGB) in JUCE's
//    own image memory and in picture memory, as ratios to a plain memcpy of the same bytes into
//    memory that is already touched. Picture memory is timed twice: as the editor uses it (each
//    copy released before the next one is made, so its block is reused) and with a fresh block
//    for every copy (two picture sizes in turn, so nothing can be reused).
// 2. The editor's resident memory (VmRSS) while pictures of different sizes are opened through
//    its own Open path and strength-slider steps are made on each: what its pictures need, what
//    the process holds beyond that, and how that compares with the first time the same picture
//    was open.
//
// Picture memory copies large pictures in bands of rows on OpenCV's workers, as the effects run;
// --opencv-threads=1 gives the figures of a single thread (the plain memcpy is always one thread).
//
// Run under a display (the editor's content is built): xvfb-run -a build/bench/editor/bench_picture_memory
#include "editor/ImageFileActions.h"
#include "editor/MainComponent.h"
#include "editor/ZoomedImageComponent.h"
#include "effects/Effects.h"
#include "pictures/PictureMemory.h"
#include "MedianTime.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int repeats = 15;

// The start-up picture scaled to the given size: photographic content, not a flat colour.
juce::Image photo (int width, int height, juce::Image::PixelFormat format)
{
    const auto startup = juce::ImageFileFormat::loadFrom (startupJpeg, startupJpegSize);
    return startup.rescaled (width, height, juce::Graphics::highResamplingQuality).convertedToFormat (format);
}

std::size_t pixelBytes (const juce::Image& picture)
{
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    return (std::size_t) data.lineStride * (std::size_t) data.height;
}

void compareCopies (juce::Image::PixelFormat format, const char* formatName)
{
    const auto native = photo (6000, 4000, format);
    const auto inPictureMemory = copyIntoPictureMemory (native);
    const auto otherSize = copyIntoPictureMemory (photo (6000, 3000, format));
    const auto bytes = pixelBytes (native);

    std::vector<juce::uint8> from (bytes, 1), to (bytes, 2); // both touched
    const auto warmCopy = medianMilliseconds (repeats, [&] { std::memcpy (to.data(), from.data(), bytes); });

    const auto nativeCopy = medianMilliseconds (repeats, [&] { auto copy = native.createCopy(); });
    const auto reusedCopy = medianMilliseconds (repeats, [&] { auto copy = inPictureMemory.createCopy(); });

    // A copy of the other size first drops the held blocks of this size.
    std::vector<double> freshTimes;

    for (int i = 0; i < repeats; ++i)
    {
        otherSize.createCopy();
        const auto start = std::chrono::steady_clock::now();
        auto copy = inPictureMemory.createCopy();
        freshTimes.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    std::sort (freshTimes.begin(), freshTimes.end());
    const auto freshCopy = freshTimes[freshTimes.size() / 2];

    std::printf ("\n6000 x 4000 %s picture, %.1f MB of pixels (medians of %d)\n", formatName, (double) bytes / 1.0e6, repeats);
    std::printf ("  memcpy into touched memory                 %8.2f ms   1.00 x\n", warmCopy);
    std::printf ("  createCopy, JUCE's image memory (before)   %8.2f ms %6.2f x\n", nativeCopy, nativeCopy / warmCopy);
    std::printf ("  createCopy, picture memory, reused block   %8.2f ms %6.2f x\n", reusedCopy, reusedCopy / warmCopy);
    std::printf ("  createCopy, picture memory, fresh block    %8.2f ms %6.2f x\n", freshCopy, freshCopy / warmCopy);
    std::printf ("  before / after (reused block)              %8.1f x faster\n", nativeCopy / reusedCopy);
}

double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0 * 1.048576; // kB -> MB

    return 0.0;
}

// The pixel memory the editor's pictures take (each pixel store counted once, huge-page blocks
// at their whole size).
double picturesMegabytes (MainComponent& content)
{
    std::set<const void*> counted;
    double total = 0.0;

    auto count = [&] (const juce::Image& picture)
    {
        if (! picture.isValid())
            return;

        const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
        if (! counted.insert (data.data).second)
            return;

        auto bytes = (std::size_t) data.lineStride * (std::size_t) picture.getHeight();
        if (bytes >= PictureMemory::hugePageBytes)
            bytes = (bytes + PictureMemory::hugePageBytes - 1) / PictureMemory::hugePageBytes * PictureMemory::hugePageBytes;
        total += (double) bytes / 1.0e6;
    };

    for (const auto& picture : { sourceImage, effectImage, resultImage, thumbnailBase })
        count (picture);

    for (auto* view : { &content.mainViewComponent, &content.compareLeftComponent, &content.compareRightComponent })
    {
        count (view->fullImage);
        count (view->getImage());
    }

    for (const auto& row : content.rightPanel.thumbnailList.thumbnails)
        count (row.first);

    return total;
}

// What a strength-slider step does: compose, then both result views take a copy.
void sliderSteps (int count)
{
    for (int i = 0; i < count; ++i)
    {
        composeResult (i % 2 == 0 ? 0.4f : 0.6f);
        mainView->setFullImage (resultImage);
        compareRightView->setFullImage (resultImage);
    }
}

struct Stage
{
    int width, height;
};

juce::File pictureFile (const juce::File& folder, const Stage& stage)
{
    return folder.getChildFile (juce::String (stage.width) + "x" + juce::String (stage.height) + ".jpg");
}

void residentMemoryWhileOpening()
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();

    // 800 x 600 is a small picture (heap memory): after it, nothing of the large sizes stays held.
    const std::vector<Stage> stages { { 1500, 1000 }, { 6000, 4000 }, { 4000, 3000 }, { 2609, 2431 }, { 6000, 4000 },
                                      { 800, 600 }, { 1500, 1000 } };

    // The files are written before anything is measured.
    for (const auto& stage : stages)
    {
        const auto file = pictureFile (folder, stage);

        if (! file.existsAsFile())
        {
            juce::FileOutputStream out (file);
            juce::JPEGImageFormat().writeImageToStream (photo (stage.width, stage.height, juce::Image::RGB), out);
        }
    }

    MainComponent content;
    content.setSize (998, 674);
    watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);

    std::printf ("\nResident memory while opening pictures (MB; the pictures' need counts each pixel store once)\n");
    std::printf ("  %-34s %9s %9s %9s\n", "", "resident", "pictures", "beyond");

    std::vector<std::pair<std::string, double>> beyond;

    auto report = [&] (const std::string& what)
    {
        const auto rss = residentMegabytes(), need = picturesMegabytes (content);
        std::printf ("  %-34s %9.1f %9.1f %9.1f\n", what.c_str(), rss, need, rss - need);
        beyond.emplace_back (what, rss - need);
    };

    report ("start-up picture");

    for (const auto& stage : stages)
    {
        const auto file = pictureFile (folder, stage);
        const auto name = std::to_string (stage.width) + " x " + std::to_string (stage.height);

        if (openImageFile (file) != OpenOutcome::opened)
        {
            std::printf ("  could not open %s\n", name.c_str());
            continue;
        }

        report (name + " opened");
        sliderSteps (6);
        report (name + " after 6 slider steps");
    }

    const auto hugePages = (6000 * 3 * 4000 + PictureMemory::hugePageBytes - 1) / PictureMemory::hugePageBytes;
    const auto blockMegabytes = (double) PictureMemory::maxHeldBlocks * (double) (hugePages * PictureMemory::hugePageBytes) / 1.0e6;
    std::printf ("  held for reuse at most %d blocks of the latest picture's size (%.1f MB at 6000 x 4000 RGB)\n",
                 PictureMemory::maxHeldBlocks, blockMegabytes);
    std::printf ("  beyond the pictures with 800 x 600 open after its slider steps, as a ratio to the start-up picture's: %.2f\n",
                 beyond[beyond.size() - 3].second / beyond[0].second);
    std::printf ("  beyond the pictures, first vs last time 1500 x 1000 is open after its slider steps: %.1f vs %.1f MB\n",
                 beyond[2].second, beyond.back().second);

    folder.deleteRecursively();
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String threadsOption ("--opencv-threads=");

    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith (threadsOption))
            cv::setNumThreads (juce::String (argv[i]).substring (threadsOption.length()).getIntValue());

    std::printf ("OpenCV threads: %d\n", cv::getNumThreads());
    juce::ScopedJuceInitialiser_GUI juce;
    compareCopies (juce::Image::RGB, "RGB");
    compareCopies (juce::Image::ARGB, "ARGB");
    residentMemoryWhileOpening();
    return 0;
}
