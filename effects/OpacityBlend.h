#pragma once
// One picture mixed into another at an opacity. Wherever both pixels are opaque the bytes are
// those of JUCE's software renderer drawing juce::Graphics::drawImageAt after setOpacity.
//
// The renderer's arithmetic, per colour byte (and the alpha byte of an ARGB destination), for an
// over-pixel s with alpha sa (255 for RGB) on an under-pixel d, at a blend factor E from 0 to 256:
//     out = min (255, (E * s >> 8) + (d * (256 - (E * sa >> 8)) >> 8))
// The first pixel of every row is drawn at E = alpha + 1, the rest of the row at
// E = (255 * (alpha + 1)) >> 8, or at full strength (E = 256) when that reaches 254.
//
// RGB pictures, and an RGB picture with an ARGB one, follow that arithmetic exactly. Two ARGB
// pictures are instead mixed byte by byte on their stored (premultiplied) values, at the same E:
//     colour bytes: (E * s >> 8) + (d * (256 - (E * 255 >> 8)) >> 8)
//     alpha byte:   (E * sa + (256 - E) * da + 255) >> 8
// The colour bytes take the renderer's weights for an opaque over-pixel whatever its alpha; the
// alpha byte is the same mix rounded up, so it is exact where both alphas are equal and 255 where
// both are opaque. As both formulas grow with each input and the alpha one never gives less than
// the colour one, a colour that is not above its alpha in either picture is not above it in the mix.

#include <juce_graphics/juce_graphics.h>

// Writes rows firstRow..endRow - 1 of `dest`: `under` with `over` drawn over it (or, for two ARGB
// pictures, mixed with it) at opacity alpha (0..255). All three have the same size; `dest` may be
// `under` itself or a picture of the same format. Only raw row pointers are used, so bands of rows
// may run on several threads.
void blendRowsAtOpacity (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& under,
                         const juce::Image::BitmapData& over, int alpha, int firstRow, int endRow);

// True when blendRowsAtOpacity handles this pair of pictures: RGB and ARGB, in any combination,
// with JUCE's usual pixel layout (3 and 4 bytes a pixel).
bool canBlendAtOpacity (const juce::Image::BitmapData& under, const juce::Image::BitmapData& over);
