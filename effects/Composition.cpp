// composeResult and makeThumbnailBase: the two shared pictures built from the source picture.
#include "Effects.h"
#include "OpacityBlend.h"
#include "pictures/RowBands.h"

#include <cstring>

namespace
{
// The source with the effect picture drawn over it at opacity alpha (0..255), or for two ARGB
// pictures mixed with it byte by byte, alpha included (OpacityBlend.h), made band by band: each row
// of the result is written once, straight from the source and effect rows.
// Returns false (and does nothing) for pictures this road does not cover, which then go through
// juce::Graphics.
bool copyAndBlend (juce::Image& result, int alpha)
{
    if (sourceImage.getFormat() != juce::Image::RGB && sourceImage.getFormat() != juce::Image::ARGB)
        return false;

    const bool drawEffect = effectImage.isValid() && alpha > 0;

    if (drawEffect && effectImage.getBounds() != sourceImage.getBounds())
        return false;

    const juce::Image::BitmapData source (sourceImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData effect (drawEffect ? effectImage : sourceImage, juce::Image::BitmapData::readOnly);

    if (drawEffect && ! canBlendAtOpacity (source, effect))
        return false;

    const int width = sourceImage.getWidth(), height = sourceImage.getHeight();
    result = juce::Image (sourceImage.getFormat(), width, height, false, *sourceImage.getPixelData()->createType());

    const juce::Image::BitmapData dest (result, juce::Image::BitmapData::readWrite);

    if (dest.pixelStride != source.pixelStride)
        return false;

    const auto rowBytes = (size_t) (width * source.pixelStride);

    forEachRowBand (width, height, [&] (int firstRow, int endRow)
    {
        if (drawEffect)
            blendRowsAtOpacity (dest, source, effect, alpha, firstRow, endRow);
        else
            for (int y = firstRow; y < endRow; ++y)
                std::memcpy (dest.getLinePointer (y), source.getLinePointer (y), rowBytes);
    });

    return true;
}
} // namespace

void composeResult (float strength)
{
    if (! sourceImage.isValid())
    {
        resultImage = {}; // nothing to draw on
        return;
    }

    // The context's colour stays black; the opacity makes it black at alpha = strength, and that
    // alpha is also the weight of the effect picture in the mix.
    const int alpha = juce::Colours::black.withAlpha (strength).getAlpha();
    juce::Image result;
    const bool blended = copyAndBlend (result, alpha);

    if (! blended)
        result = sourceImage.createCopy();

    {
        juce::Graphics g (result);
        g.setOpacity (strength);

        if (! blended && effectImage.isValid())
            g.drawImage (effectImage, juce::Rectangle<float> (0.0f, 0.0f, (float) effectImage.getWidth(), (float) effectImage.getHeight()));

        if (watermarkEnabled)
        {
            // The bottom-right cell of a ten-by-ten division, narrowed by 15 pixels on either side.
            const int w = result.getWidth(), h = result.getHeight();
            const juce::Rectangle<int> area (9 * w / 10 + 15, 9 * h / 10, juce::jmax (0, w / 10 - 30), juce::jmax (0, h / 10));

            // Pictures too small for the area get no watermark.
            if (! area.isEmpty())
                g.fillPath (watermarkPath, watermarkPath.getTransformToScaleToFit (area.toFloat(), true, juce::Justification::centred));
        }
    }

    resultImage = result;
}

void makeThumbnailBase()
{
    const int w = sourceImage.getWidth(), h = sourceImage.getHeight();

    if (! sourceImage.isValid())
    {
        thumbnailBase = {};
        return;
    }

    const auto square = w > h ? juce::Rectangle<int> ((w - h) / 2, 0, h, h)
                              : juce::Rectangle<int> (0, (h - w) / 2, w, w);

    thumbnailBase = sourceImage.getClippedImage (square).rescaled (150, 150, juce::Graphics::mediumResamplingQuality);
}
