#pragma once
// Real photos enlarged, as a user enlarges a photo before adding effects: the start-up photo (a
// camera photo that went through JPEG) resampled to the size asked for, keeping its proportions
// (the middle of the photo is cut to the size's shape first).

#include <juce_graphics/juce_graphics.h>

// The start-up photo, enlarged with bicubic resampling (RGB).
juce::Image makeEnlargedStartupPhoto (int width, int height);

// A small real photo enlarged: the start-up photo first reduced to a quarter of its width and
// height, then enlarged to the size (RGB). Smoother than the photo enlarged as it is.
juce::Image makeEnlargedSmallPhoto (int width, int height);

// A cut-out of the small photo enlarged: an ARGB picture whose alpha is opaque inside an ellipse,
// falls off softly over a border of a tenth of the picture's height, and is zero outside.
juce::Image makeSoftCutOut (int width, int height);
