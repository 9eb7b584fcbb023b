#pragma once
// Smooth pictures with little noise, where a deflate compressor finds few real repeats (RGB).

#include <juce_graphics/juce_graphics.h>

// A plasma fractal (midpoint displacement) coloured through smooth colour waves.
juce::Image makePlasmaPicture (int width, int height);

// A sky gradient over a gently shaded land, with light sensor noise (a standard deviation of
// 1.5 levels on every channel).
juce::Image makeNoisySkyPicture (int width, int height);
