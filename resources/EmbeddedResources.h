#pragma once
// Data compiled into the program: the start-up picture, the vector path data of the logo
// (which is also the watermark) and of the panel icons, and the About text.

#include <cstddef>

extern const unsigned char startupJpeg[];         // the start-up picture, a baseline JPEG
extern const std::size_t startupJpegSize;

extern const unsigned char logoPathData[];        // logo outline in juce::Path's binary format
constexpr std::size_t logoPathDataSize = 1451;

extern const unsigned char openIconData[];        // folder with a magnifying glass
extern const std::size_t openIconDataSize;
extern const unsigned char saveIconData[];        // folder with a down arrow in a circle
extern const std::size_t saveIconDataSize;
extern const unsigned char feedbackIconData[];    // open envelope with a letter sheet
extern const std::size_t feedbackIconDataSize;
extern const unsigned char aboutIconData[];       // a house
extern const std::size_t aboutIconDataSize;

extern const char aboutTextData[];                // the About box's text, UTF-8, NUL-terminated
