#pragma once
// Test pictures and the files that hold them: a private temporary folder, pictures with known
// pixels, and their bytes as JPEG, PNG (written by the framework's own encoders) and GIF.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }
    juce::File write (const juce::String& relativePath, const Bytes& bytes) const;

    const juce::File folder;
};

// An opaque RGB picture whose pixel (x, y) has a colour that depends on x, y and `seed`.
juce::Image makeTestPicture (int width, int height, int seed = 0);

Bytes encodePng (const juce::Image& picture);
Bytes encodeJpeg (const juce::Image& picture);

// A single-frame GIF of palette indices (row by row), with an optional transparent index and
// optionally stored interlaced. The code stream uses literal codes only, which every decoder reads.
Bytes encodeGif (int width, int height, const std::vector<juce::PixelARGB>& palette,
                 const std::vector<std::uint8_t>& indices, int transparentIndex = -1, bool interlaced = false);

// A small PNG whose header (with a correct checksum) claims the given size; its picture data is
// that of a 16 x 16 picture.
Bytes pngClaimingSize (std::uint32_t width, std::uint32_t height);

Bytes readBytes (const juce::File& file);
Bytes textBytes (const char* text);

// The largest difference of one colour channel between two pictures of the same size (unpremultiplied
// colours); -1 when their sizes differ or either is null.
int largestChannelDifference (const juce::Image& a, const juce::Image& b);

// The mean difference of the colour channels of two pictures of the same size; -1 when their sizes differ.
double meanChannelDifference (const juce::Image& a, const juce::Image& b);

// True when both pictures have the same format, size and bytes in every pixel.
bool sameFormatAndPixels (const juce::Image& a, const juce::Image& b);
