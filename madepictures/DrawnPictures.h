#pragma once
// Pictures drawn by programs rather than taken by cameras (RGB).

#include <juce_graphics/juce_graphics.h>

// A desktop screenshot: a window with a title bar, a side list, a tool bar, a photo in the middle,
// a text panel and a status line, on a plain desktop. Text and controls keep screen sizes (pixels)
// whatever the picture's size.
juce::Image makeScreenshotPicture (int width, int height);

// A page of black text on white, in lines of 15-pixel type.
juce::Image makeTextPicture (int width, int height);

// Line art: smooth black curves, circles and hatching of 1 to 3 pixels on white.
juce::Image makeLineArtPicture (int width, int height);

// One colour all over.
juce::Image makeFlatColourPicture (int width, int height);
