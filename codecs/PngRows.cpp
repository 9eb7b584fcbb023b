#include "PngRows.h"

#include "PngRowFilter.h"

#include <algorithm>
#include <array>

namespace
{
// The framework's writer stores an ARGB pixel's colours as PixelARGB::unpremultiply gives them.
// A table of all 256 x 256 cases, made by that function itself.
const std::array<std::uint8_t, 256 * 256>& unpremultiplyTable()
{
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> t {};

        for (int alpha = 0; alpha < 256; ++alpha)
        {
            for (int colour = 0; colour < 256; ++colour)
            {
                juce::PixelARGB pixel ((juce::uint8) alpha, (juce::uint8) colour, (juce::uint8) colour, (juce::uint8) colour);
                pixel.unpremultiply();
                t[(std::size_t) (alpha * 256 + colour)] = pixel.getRed();
            }
        }

        return t;
    }();
    return table;
}
} // namespace

PngRows::PngRows (const juce::Image::BitmapData& bitmap, bool withAlpha)
    : pixels (bitmap), alpha (withAlpha), bytesPerPixel (withAlpha ? 4 : 3),
      rowBytes ((std::size_t) bitmap.width * (std::size_t) bytesPerPixel)
{
}

void PngRows::read (int y, std::uint8_t* out) const
{
    const auto* source = pixels.getLinePointer (y);
    const int stride = pixels.pixelStride;

    if (! alpha)
    {
        for (int x = 0; x < pixels.width; ++x, source += stride, out += 3)
        {
            const auto* p = reinterpret_cast<const juce::PixelRGB*> (source);
            out[0] = p->getRed();
            out[1] = p->getGreen();
            out[2] = p->getBlue();
        }
        return;
    }

    const auto& table = unpremultiplyTable();

    for (int x = 0; x < pixels.width; ++x, source += stride, out += 4)
    {
        const auto* p = reinterpret_cast<const juce::PixelARGB*> (source);
        const auto* byAlpha = table.data() + 256 * (std::size_t) p->getAlpha();
        out[0] = byAlpha[p->getRed()];
        out[1] = byAlpha[p->getGreen()];
        out[2] = byAlpha[p->getBlue()];
        out[3] = p->getAlpha();
    }
}

void PngRows::filter (int firstRow, int endRow, std::uint8_t* previous, std::uint8_t* current, std::uint8_t* out) const
{
    if (firstRow > 0)
        read (firstRow - 1, previous);
    else
        std::fill (previous, previous + rowBytes, 0); // above the first row: zeros

    for (int y = firstRow; y < endRow; ++y, out += rowBytes + 1)
    {
        read (y, current);
        filterPngRow (current, previous, rowBytes, bytesPerPixel, out);
        std::swap (previous, current);
    }
}
