#pragma once
// ARGB pixels store their colours premultiplied by alpha. The colour effects change the colour a
// pixel holds, not its stored bytes: pixels that are not opaque are unpremultiplied (as
// juce::PixelARGB::unpremultiply does), the effect's arithmetic runs on those colours, and its
// results are premultiplied again by the pixel's own alpha (as juce::PixelARGB::premultiply does).
// Alpha is never changed, and fully transparent pixels end all zero. The stored bytes of an opaque
// pixel are its colour, so runs of opaque pixels are changed in place as they are.

#include <array>
#include <cstdint>

// The number of pixels whose opacity the kernels check at once.
constexpr int heldColourRunLength = 64;

// True when every one of the `count` ARGB pixels has alpha 255.
bool allOpaque (const std::uint8_t* pixels, int count) noexcept;

// Each ARGB pixel's colour as it holds it, alpha copied along, into `held` (4 bytes a pixel).
void unpremultiplyRun (const std::uint8_t* pixels, std::uint8_t* held, int count) noexcept;

// The colours of `held` premultiplied by the alpha of the matching pixels (which `held` carries
// along), written into the pixels' colour bytes; the pixels' alpha bytes stay as they are.
void premultiplyRunInto (const std::uint8_t* held, std::uint8_t* pixels, int count) noexcept;

// Unpremultiplying one colour byte: stored * 255 / alpha, truncated and limited to 255, as
// juce::PixelARGB::unpremultiply computes it in integers (0 for alpha 0), here as
// stored * (255 / alpha) + 1/512 in single precision, truncated. The sum has the same integer
// part: a quotient that is not whole lies at least 1 / alpha below the next integer, far more than
// 1/512 and the rounding errors together, and one that is whole is not pushed below itself
// (checked for every pair by the tests). Written out so that loops over many pixels vectorise.
constexpr float unpremultiplyNudge = 1.0f / 512.0f;

// 255 / alpha in single precision for every alpha, and 0 for alpha 0.
const std::array<float, 256>& unpremultiplyScales();

inline std::uint8_t unpremultiplied (int stored, float scale) noexcept
{
    const float colour = (float) stored * scale + unpremultiplyNudge;
    return (std::uint8_t) (int) (colour < 255.0f ? colour : 255.0f);
}

// Premultiplying one colour byte: (colour * alpha + 127) >> 8 as juce::PixelARGB::premultiply,
// which leaves opaque pixels alone.
inline std::uint8_t premultiplied (unsigned colour, unsigned alpha) noexcept
{
    return (std::uint8_t) (alpha == 255 ? colour : (colour * alpha + 0x7fu) >> 8);
}
