#pragma once
// Small helpers for building pictures byte by byte and reading their bytes back.

#include "effects/Effects.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testpictures
{
// (blue, green, red) as stored in bytes 0, 1 and 2 of a pixel.
struct Bgr
{
    int blue, green, red;
    bool operator== (const Bgr& o) const { return blue == o.blue && green == o.green && red == o.red; }
};

inline std::ostream& operator<< (std::ostream& os, const Bgr& p)
{
    return os << "(" << p.blue << ", " << p.green << ", " << p.red << ")";
}

inline void setBytes (juce::Image& image, int x, int y, Bgr bgr, int alpha = 255)
{
    const juce::Image::BitmapData data (image, x, y, 1, 1, juce::Image::BitmapData::readWrite);
    auto* p = data.getPixelPointer (0, 0);
    p[0] = (std::uint8_t) bgr.blue;
    p[1] = (std::uint8_t) bgr.green;
    p[2] = (std::uint8_t) bgr.red;
    if (image.getFormat() == juce::Image::ARGB)
        p[3] = (std::uint8_t) alpha;
}

inline Bgr getBytes (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, x, y, 1, 1);
    const auto* p = data.getPixelPointer (0, 0);
    return { p[0], p[1], p[2] };
}

inline int getAlphaByte (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, x, y, 1, 1);
    return data.getPixelPointer (0, 0)[3];
}

inline juce::Image uniformPicture (juce::Image::PixelFormat format, int w, int h, Bgr bgr, int alpha = 255)
{
    juce::Image image (format, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setBytes (image, x, y, bgr, alpha);
    return image;
}

// All bytes of the picture, row by row (pixel bytes only, no padding).
inline std::vector<std::uint8_t> allBytes (const juce::Image& image)
{
    std::vector<std::uint8_t> out;
    if (! image.isValid())
        return out;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            for (int i = 0; i < data.pixelStride; ++i)
                out.push_back (data.getPixelPointer (x, y)[i]);
    return out;
}

// A picture of pseudo-random bytes (a fixed sequence); ARGB pictures get valid premultiplied
// colours, alpha from 0 to 255.
inline juce::Image noisePicture (juce::Image::PixelFormat format, int w, int h, std::uint32_t seed)
{
    juce::Image image (format, w, h, false);
    juce::Random random ((juce::int64) seed);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const int alpha = format == juce::Image::ARGB ? (random.nextInt (4) == 0 ? random.nextInt (256) : 255) : 255;
            const int limit = alpha + 1;
            setBytes (image, x, y, { random.nextInt (limit), random.nextInt (limit), random.nextInt (limit) }, alpha);
        }
    }
    return image;
}

// An ARGB picture with soft edges: alpha runs from 0 at the left edge to 255 at the right along
// every row, and the colours are pseudo-random (a fixed sequence) and valid for their alpha.
inline juce::Image softEdgedPicture (int w, int h, std::uint32_t seed)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    juce::Random random ((juce::int64) seed);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const int alpha = w > 1 ? x * 255 / (w - 1) : 255;
            setBytes (image, x, y, { random.nextInt (alpha + 1), random.nextInt (alpha + 1), random.nextInt (alpha + 1) }, alpha);
        }
    }
    return image;
}

// The number of ARGB pixels whose blue, green or red byte is above their alpha: no valid pixel.
inline int countColoursAboveAlpha (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = getBytes (image, x, y);
            const int alpha = getAlphaByte (image, x, y);
            n += c.blue > alpha || c.green > alpha || c.red > alpha;
        }
    }
    return n;
}

// What an effect that changes the colour a pixel holds stores in an ARGB pixel: the stored colour
// unpremultiplied (juce::PixelARGB::unpremultiply), through `effect`, premultiplied again by the
// same alpha (juce::PixelARGB::premultiply). `effect` maps a Bgr to a Bgr.
template <typename ColourEffect>
Bgr heldColourResult (Bgr stored, int alpha, ColourEffect&& effect)
{
    juce::PixelARGB pixel ((juce::uint8) alpha, (juce::uint8) stored.red, (juce::uint8) stored.green, (juce::uint8) stored.blue);
    pixel.unpremultiply();
    const Bgr changed = effect (Bgr { pixel.getBlue(), pixel.getGreen(), pixel.getRed() });
    juce::PixelARGB result ((juce::uint8) alpha, (juce::uint8) changed.red, (juce::uint8) changed.green, (juce::uint8) changed.blue);
    result.premultiply();
    return { result.getBlue(), result.getGreen(), result.getRed() };
}

// The stored result of a colour effect on a pixel of the given format: the effect of the stored
// bytes for RGB, of the colour the pixel holds for ARGB.
template <typename ColourEffect>
Bgr colourEffectResult (juce::Image::PixelFormat format, Bgr stored, int alpha, ColourEffect&& effect)
{
    return format == juce::Image::ARGB ? heldColourResult (stored, alpha, effect) : effect (stored);
}

inline int getAlphaOrOpaque (const juce::Image& image, int x, int y)
{
    return image.getFormat() == juce::Image::ARGB ? getAlphaByte (image, x, y) : 255;
}

inline const std::array<juce::Image::PixelFormat, 2> colourFormats { juce::Image::RGB, juce::Image::ARGB };
} // namespace testpictures
