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

inline const std::array<juce::Image::PixelFormat, 2> colourFormats { juce::Image::RGB, juce::Image::ARGB };
} // namespace testpictures
