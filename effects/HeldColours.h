#pragma once
// ARGB pixels store their colours premultiplied by alpha. The colour effects change the colour a
// pixel holds, not its stored bytes: a run of pixels that are not all opaque is unpremultiplied
// into a small buffer (as juce::PixelARGB::unpremultiply does), the effect runs there, and its
// results are premultiplied back by the pixel's own alpha (as juce::PixelARGB::premultiply does).
// Alpha is never changed; fully transparent pixels end all zero. Runs of opaque pixels, whose
// stored bytes are their colours, are changed in place as they are.

#include <algorithm>
#include <cstdint>

constexpr int heldColourRunLength = 64;

// True when every one of the `count` ARGB pixels has alpha 255.
bool allOpaque (const std::uint8_t* pixels, int count) noexcept;

// Each ARGB pixel's colour as it holds it, alpha copied along, into `held`.
void unpremultiplyRun (const std::uint8_t* pixels, std::uint8_t* held, int count) noexcept;

// The colours of `held` premultiplied by the alpha of the matching pixels, written into their
// colour bytes; the pixels' alpha bytes stay as they are.
void premultiplyRunInto (const std::uint8_t* held, std::uint8_t* pixels, int count) noexcept;

// Runs `kernel (pixels, count)`, which changes bytes 0..2 of `count` ARGB pixels (4 bytes each),
// over a row of `width` pixels so that it sees and sets the colours the pixels hold.
template <typename RunKernel>
void applyToHeldColours (std::uint8_t* row, int width, RunKernel&& kernel)
{
    alignas (64) std::uint8_t held[4 * heldColourRunLength];

    for (int first = 0; first < width; first += heldColourRunLength)
    {
        const int count = std::min (heldColourRunLength, width - first);
        auto* pixels = row + 4 * first;

        if (allOpaque (pixels, count))
        {
            kernel (pixels, count);
            continue;
        }

        unpremultiplyRun (pixels, held, count);
        kernel (held, count);
        premultiplyRunInto (held, pixels, count);
    }
}
