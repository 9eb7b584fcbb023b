// Cost of the editor's work on a camera-sized photo, as ratios measured in one run.
//
// A 6000 x 4000 photo-like picture (smooth gradients, hard-edged shapes, sensor-like noise) is made
// at run time, written as a JPEG file and opened through the editor's own Open path into the
// window's content as the window builds it, with the first effect row selected. Every figure is
// the median of several repetitions and is printed next to a plain copy of the picture's pixels
// into memory that has already been touched (the cheapest way to produce a new full-size picture):
//
//   (a) one strength-slider step, painting of the window's content included / warm copy
//   (b) composeResult alone / warm copy (and the step's other parts: the views' copies, painting)
//   (c) Open of the photo (decode, the copies, thumbnails) / decoding the file alone
//   (d) one slider step on the start-up picture / a warm copy of the start-up picture
//
// Run under a virtual screen: xvfb-run -a build/bench/editor/bench_editor_camera_photo
#include "editor/ImageFileActions.h"
#include "codecs/PictureDecoding.h"
#include "editor/MainComponent.h"
#include "editor/ThumbnailWithSlider.h"
#include "effects/Effects.h"
#include "MadePictures.h"
#include "MedianTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;
constexpr int contentWidth = 998; // the window's content at its initial size on a 1920 x 1080 screen
constexpr int contentHeight = 674;

bool writeJpeg (const juce::Image& picture, const juce::File& file)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && jpeg.writeImageToStream (picture, stream);
}

size_t pixelBytes (const juce::Image& picture)
{
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    return (size_t) pixels.lineStride * (size_t) pixels.height;
}

// A plain copy of the picture's pixels into memory that has been touched before.
double warmCopyMilliseconds (const juce::Image& picture, int repetitions)
{
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    const auto size = pixelBytes (picture);
    std::vector<std::uint8_t> target (size, 1);

    return medianMilliseconds (repetitions, [&]
    {
        std::memcpy (target.data(), pixels.data, size);
        juce::ignoreUnused (*(volatile std::uint8_t*) (target.data() + size / 2));
    });
}

// The editor's content as the window builds it, with a canvas of its size to paint it into.
struct Editor
{
    Editor()
    {
        watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
        content.setSize (contentWidth, contentHeight);
    }

    // Selects the first effect row and lets its slider deliver its first value.
    ThumbnailWithSlider* selectFirstRow()
    {
        auto& listBox = content.rightPanel.thumbnailList.listBox;
        listBox.selectRow (0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return dynamic_cast<ThumbnailWithSlider*> (listBox.getComponentForRowNumber (0));
    }

    // One slider step: a new value, then the window's content painted as the screen would show it.
    void sliderStep (ThumbnailWithSlider& row)
    {
        const auto* before = resultImage.getPixelData();
        value = value > 5.0 ? 4.0 : 6.0;
        row.slider.setValue (value, juce::sendNotificationSync);

        if (resultImage.getPixelData() == before)
            composedLate = true;

        paint();
    }

    void paint()
    {
        juce::Graphics g (canvas);
        content.paintEntireComponent (g, false);
    }

    double sliderStepMilliseconds (ThumbnailWithSlider& row, int repetitions)
    {
        sliderStep (row); // the first step's own allocations are not counted
        return medianMilliseconds (repetitions, [&] { sliderStep (row); });
    }

    MainComponent content;
    juce::Image canvas { juce::Image::ARGB, contentWidth, contentHeight, true };
    double value = 5.0;
    bool composedLate = false;
};

void printRow (const char* what, double milliseconds, double reference, const char* referenceName, double target)
{
    std::printf ("%-58s %9.1f ms   %6.2f x %-22s", what, milliseconds, milliseconds / reference, referenceName);

    if (target > 0.0)
        std::printf ("target <= %.0f: %s", target, milliseconds / reference <= target ? "met" : "NOT met");

    std::printf ("\n");
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Editor editor;

    // (d) first, while the content still holds the start-up picture.
    auto* startupRow = editor.selectFirstRow();

    if (startupRow == nullptr)
    {
        std::fprintf (stderr, "no slider on the selected row\n");
        return 1;
    }

    const int startupWidth = sourceImage.getWidth(), startupHeight = sourceImage.getHeight();
    const double startupStep = editor.sliderStepMilliseconds (*startupRow, 21);
    const double startupCopy = warmCopyMilliseconds (sourceImage, 21);

    std::printf ("making a %d x %d photo-like picture and its JPEG file...\n", photoWidth, photoHeight);
    const juce::TemporaryFile photoFile (".jpg");

    if (! writeJpeg (makePhotoLikePicture (photoWidth, photoHeight), photoFile.getFile()))
    {
        std::fprintf (stderr, "could not write %s\n", photoFile.getFile().getFullPathName().toRawUTF8());
        return 1;
    }

    // (c) decoding alone, then the whole Open, each picture released before the next one is made.
    const double decode = medianMilliseconds (5, [&] { juce::ignoreUnused (loadPictureFile (photoFile.getFile())); });
    const double open = medianMilliseconds (5, [&]
    {
        if (openImageFile (photoFile.getFile()) != OpenOutcome::opened)
            std::fprintf (stderr, "the photo did not open\n");
    });

    auto* row = editor.selectFirstRow();

    if (row == nullptr || sourceImage.getWidth() != photoWidth)
    {
        std::fprintf (stderr, "the photo is not open with a slider on its selected row\n");
        return 1;
    }

    const double copy = warmCopyMilliseconds (sourceImage, 21);
    float strength = 0.5f;
    const double compose = medianMilliseconds (21, [&]
    {
        strength = strength > 0.5f ? 0.4f : 0.6f;
        composeResult (strength);
    });
    const double step = editor.sliderStepMilliseconds (*row, 21);
    const double viewCopies = medianMilliseconds (21, [&]
    {
        mainView->setFullImage (resultImage);
        compareRightView->setFullImage (resultImage);
    });
    const double painting = medianMilliseconds (21, [&] { editor.paint(); });

    std::printf ("\n%d x %d photo, %s pixels (%.1f MB), %d OpenCV threads%s\n", photoWidth, photoHeight,
                 sourceImage.getFormat() == juce::Image::RGB ? "RGB" : "ARGB", (double) pixelBytes (sourceImage) / 1.0e6,
                 cv::getNumThreads(), std::getenv ("GLIBC_TUNABLES") != nullptr ? ", GLIBC_TUNABLES set" : "");
    printRow ("warm copy of the photo's pixels", copy, copy, "warm copy", 0.0);
    printRow ("(a) slider step, window content painted", step, copy, "warm copy", 6.0);
    printRow ("(b) composeResult alone", compose, copy, "warm copy", 2.0);
    printRow ("    the result handed to the main and right views", viewCopies, copy, "warm copy", 0.0);
    printRow ("    painting the window's content", painting, copy, "warm copy", 0.0);
    printRow ("decoding the JPEG file alone", decode, decode, "decode", 0.0);
    printRow ("(c) Open (decode, copies, thumbnails)", open, decode, "decode", 2.0);
    std::printf ("\n%d x %d start-up picture\n", startupWidth, startupHeight);
    printRow ("warm copy of the start-up picture's pixels", startupCopy, startupCopy, "warm copy", 0.0);
    printRow ("(d) slider step, window content painted", startupStep, startupCopy, "warm copy", 0.0);

    if (editor.composedLate)
        std::printf ("\nnote: some slider steps did not compose before the value call returned\n");

    return 0;
}
