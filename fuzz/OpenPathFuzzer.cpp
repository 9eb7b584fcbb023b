// Feeds arbitrary bytes through everything that happens to a file the user opens: decoding with the
// size checks, the copies of the new source picture, the thumbnail source, one effect on the
// effect picture and on a thumbnail, and the composition of the result with the watermark.

#include "codecs/PictureDecoding.h"
#include "effects/Effects.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Small enough that every input runs in milliseconds; the program itself allows far more.
constexpr juce::int64 fuzzPixelLimit = 512 * 512;
} // namespace

// Runs once before the first input, after every global has been constructed, as the program
// loads the watermark once its window stands.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto picture = decodePicture (data, size, fuzzPixelLimit);

    if (picture.isNull())
        return 0;

    // The last byte picks the effect, the strength and the watermark switch.
    const auto choice = size > 0 ? data[size - 1] : 0;

    sourceImage = picture;
    effectImage = picture.createCopy();
    resultImage = sourceImage.createCopy();
    makeThumbnailBase();

    auto thumbnail = thumbnailBase.createCopy();
    applyEffect (thumbnail, choice % 20);
    applyEffect (effectImage, choice % 20);

    watermarkEnabled = (choice & 0x80) != 0;
    composeResult ((float) (choice % 11) / 10.0f);

    sourceImage = effectImage = resultImage = thumbnailBase = {};
    return 0;
}
