/*
 * Captures a window's current look as an image and as JPEG bytes for the feedback upload.
 */
#include "WindowSnapshot.h"

juce::Image snapshotOf (juce::Component& window)
{
    return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
}

juce::MemoryBlock snapshotJpegOf (juce::Component& window)
{
    const auto picture = snapshotOf (window);

    if (! picture.isValid())
        return {};

    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat format;

    // Either failure gives an empty block, which the upload treats as no screenshot.
    if (! format.writeImageToStream (picture, jpeg))
        return {};

    return jpeg.getMemoryBlock();
}
