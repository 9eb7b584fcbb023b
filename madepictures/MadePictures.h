#pragma once
// Camera-sized pictures made at run time for the benchmarks: a photo-like picture and a graphic.

#include <juce_graphics/juce_graphics.h>

// Sky-like and ground-like gradients, a few sharp-edged discs and bars, and noise on every channel
// (RGB, the same on every run).
juce::Image makePhotoLikePicture (int width, int height);

// A graphic as drawn by a program (RGB): a diagonal gradient, flat shapes and thin lines.
juce::Image makeGraphicPicture (int width, int height);
