// composeResult and makeThumbnailBase: the two shared pictures built from the source picture.
#include "Effects.h"
#include "RowBands.h"

#include <cstring>

namespace
{
// The effect picture over the copy of the source, as juce::Graphics::drawImage draws it at the
// identity transform with opacity alpha (0..255) through JUCE's software renderer: the first pixel
// of each row is blended at extra alpha alpha + 1, the rest of the row at (255 * (alpha + 1)) >> 8,
// and at 254 or more a row is copied (memcpy between RGB pictures, else a full-opacity blend).
// The pixel arithmetic is JUCE's own (PixelARGB / PixelRGB::blend).
template <class DestPixel, class SrcPixel>
void blendRows (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& src, int alpha, int firstRow, int endRow)
{
    const auto extraAlpha = (juce::uint32) (alpha + 1);
    const auto lineAlpha = (juce::uint32) ((255 * (alpha + 1)) >> 8);
    const bool plainRgbCopy = dest.pixelFormat == juce::Image::RGB && src.pixelFormat == juce::Image::RGB
                              && dest.pixelStride == src.pixelStride;

    for (int y = firstRow; y < endRow; ++y)
    {
        auto* d = dest.getLinePointer (y);
        const auto* s = src.getLinePointer (y);
        const int width = dest.width;

        reinterpret_cast<DestPixel*> (d)->blend (*reinterpret_cast<const SrcPixel*> (s), extraAlpha);

        if (width < 2)
            continue;

        d += dest.pixelStride;
        s += src.pixelStride;

        if (lineAlpha < 0xfe)
        {
            for (int x = 1; x < width; ++x, d += dest.pixelStride, s += src.pixelStride)
                reinterpret_cast<DestPixel*> (d)->blend (*reinterpret_cast<const SrcPixel*> (s), lineAlpha);
        }
        else if (plainRgbCopy)
        {
            std::memcpy (d, s, (size_t) ((width - 1) * src.pixelStride));
        }
        else
        {
            for (int x = 1; x < width; ++x, d += dest.pixelStride, s += src.pixelStride)
                reinterpret_cast<DestPixel*> (d)->blend (*reinterpret_cast<const SrcPixel*> (s));
        }
    }
}

using BlendRows = void (*) (const juce::Image::BitmapData&, const juce::Image::BitmapData&, int, int, int);

BlendRows blendRowsFor (juce::Image::PixelFormat dest, juce::Image::PixelFormat src)
{
    if (dest == juce::Image::ARGB && src == juce::Image::ARGB) return blendRows<juce::PixelARGB, juce::PixelARGB>;
    if (dest == juce::Image::ARGB && src == juce::Image::RGB)  return blendRows<juce::PixelARGB, juce::PixelRGB>;
    if (dest == juce::Image::RGB && src == juce::Image::ARGB)  return blendRows<juce::PixelRGB, juce::PixelARGB>;
    if (dest == juce::Image::RGB && src == juce::Image::RGB)   return blendRows<juce::PixelRGB, juce::PixelRGB>;
    return nullptr;
}

// The copy of the source with the effect picture drawn over it, band by band: each band of rows
// is copied and blended while it is in the cache. Returns false (and does nothing) for pictures
// this road does not cover, which then go through juce::Graphics.
bool copyAndBlend (juce::Image& result, int alpha)
{
    const auto blend = effectImage.isValid() && alpha > 0 ? blendRowsFor (sourceImage.getFormat(), effectImage.getFormat()) : nullptr;

    if (effectImage.isValid() && alpha > 0 && (blend == nullptr || effectImage.getBounds() != sourceImage.getBounds()))
        return false;

    if (sourceImage.getFormat() != juce::Image::RGB && sourceImage.getFormat() != juce::Image::ARGB)
        return false;

    const int width = sourceImage.getWidth(), height = sourceImage.getHeight();
    result = juce::Image (sourceImage.getFormat(), width, height, false, *sourceImage.getPixelData()->createType());

    const juce::Image::BitmapData source (sourceImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (result, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData effect (blend != nullptr ? effectImage : sourceImage, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (width * source.pixelStride);

    forEachRowBand (width, height, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
            std::memcpy (dest.getLinePointer (y), source.getLinePointer (y), rowBytes);

        if (blend != nullptr)
            blend (dest, effect, alpha, firstRow, endRow);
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
    // alpha also applies to the effect picture.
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
