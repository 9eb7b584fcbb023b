#pragma once
// Every kind of picture the PNG writer is measured and tested on, each made at run time at any size.

#include <juce_graphics/juce_graphics.h>

#include <vector>

struct PictureKind
{
    const char* name;
    juce::Image (*make) (int width, int height);
    int width, height; // the size the benchmark uses for it
};

// The kinds: photos (noisy, enlarged, a soft-edged cut-out), smooth pictures with little noise,
// a dithered picture and pictures drawn by programs, at camera size (24 megapixels), and two
// whose shapes once made the writer slow (a wide enlarged photo, a full-HD screenshot).
const std::vector<PictureKind>& pictureKinds();
