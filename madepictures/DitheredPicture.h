#pragma once
// A colour picture reduced to few colours by error diffusion (Floyd-Steinberg), as a GIF-like
// export or a retro effect leaves it (RGB).

#include <juce_graphics/juce_graphics.h>

// The small real photo enlarged (EnlargedPhotos.h), dithered to the 16 colours of a classic palette.
juce::Image makeDitheredPicture (int width, int height);
