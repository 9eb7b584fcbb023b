// Pictures in picture memory: independent of each other, cleared when JUCE asks for a cleared
// picture even in reused memory, of their type through every way JUCE makes a new picture, drawn
// and computed byte for byte as JUCE's own software images, held for reuse only while pictures of
// their size live, and never made without pixels when memory runs out.
#include "SharedStateGuard.h"
#include "TestPictures.h"

#include "pictures/PictureMemory.h"
#include "tests/support/AddressSpaceLimit.h"

#include <cstring>
#include <functional>
#include <map>

using namespace testpictures;

namespace
{
// isValid is tested first, so a null picture, which has no pixel data, counts as outside picture
// memory.
bool inPictureMemory (const juce::Image& image)
{
    return image.isValid() && image.getPixelData()->createType()->getTypeID() == PictureImageType().getTypeID();
}

// Picture memory is requested by passing PictureImageType, uncleared unless `clear` says
// otherwise.
juce::Image newPicture (juce::Image::PixelFormat format, int w, int h, bool clear = false)
{
    return juce::Image (format, w, h, clear, PictureImageType());
}

// The address of the first pixel identifies the memory block. It stays valid after the BitmapData
// goes, for as long as the picture keeps its pixels.
const std::uint8_t* pixelMemory (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return data.data;
}

// The pixel bytes of every row (no padding), quick enough for large pictures; without the last
// column when `lastColumn` is false.
std::vector<std::uint8_t> rowBytes (const juce::Image& image, bool lastColumn = true)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // Width times pixelStride leaves out any padding that lineStride adds, so pictures compare by
    // content alone.
    const auto bytesPerRow = (size_t) ((data.width - (lastColumn ? 0 : 1)) * data.pixelStride);
    std::vector<std::uint8_t> out (bytesPerRow * (size_t) data.height);
    for (int y = 0; y < data.height; ++y)
        std::memcpy (out.data() + bytesPerRow * (size_t) y, data.getLinePointer (y), bytesPerRow);
    return out;
}

// Row by row, because the lines need not be contiguous.
void fillBytes (juce::Image& image, std::uint8_t value)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < data.height; ++y)
        std::memset (data.getLinePointer (y), value, (size_t) (data.width * data.pixelStride));
}

bool allBytesAre (const juce::Image& image, std::uint8_t value)
{
    for (auto b : rowBytes (image))
        if (b != value)
            return false;
    return true;
}

// A picture of pseudo-random content in picture memory.
juce::Image noiseInPictureMemory (juce::Image::PixelFormat format, int w, int h, std::uint32_t seed)
{
    // The noise is made in JUCE's own type and then copied in.
    return copyIntoPictureMemory (noisePicture (format, w, h, seed));
}

// JUCE's rescaled() does not clear a new RGB picture, and blends the last column of the scaled
// picture into what its memory held before: that column is not defined for any image type.
bool definedLastColumn (const std::string& drawing, juce::Image::PixelFormat format)
{
    // Only rescaled RGB leaves the last column undefined, so every other comparison includes it.
    return ! (drawing == "rescaled" && format == juce::Image::RGB);
}

struct PictureSize
{
    const char* name;
    int width, height;
};

// One below the huge-page size (heap memory), two above it (huge-page blocks, reused).
const std::vector<PictureSize> sizes { { "small", 61, 47 }, { "large", 1201, 999 }, { "large, odd rows", 997, 1203 } };
} // namespace

// Each way of deriving listed must give a picture in picture memory with pixel data of its own,
// for every size and colour format.
TEST (PictureMemory, PicturesKeepTheirTypeThroughEveryWayJuceMakesANewOneFromThem)
{
    struct Derivation
    {
        const char* name;
        std::function<juce::Image (const juce::Image&)> make;
    };

    const std::vector<Derivation> derivations {
        { "createCopy", [] (const juce::Image& p) { return p.createCopy(); } },
        { "convertedToFormat", [] (const juce::Image& p)
          { return p.convertedToFormat (p.getFormat() == juce::Image::RGB ? juce::Image::ARGB : juce::Image::RGB); } },
        { "rescaled", [] (const juce::Image& p) { return p.rescaled (p.getWidth() / 2, p.getHeight() / 3, juce::Graphics::mediumResamplingQuality); } },
        { "copy of a clipped part", [] (const juce::Image& p) { return p.getClippedImage ({ 3, 5, p.getWidth() / 2, p.getHeight() / 2 }).createCopy(); } },
        { "copy drawn into", [] (const juce::Image& p)
          {
              auto copy = p.createCopy();
              juce::Graphics g (copy);
              g.fillRect (2, 2, 20, 10);
              g.drawImageAt (p, 5, 7);
              return copy;
          } },
        { "shared picture made unique", [] (const juce::Image& p)
          {
              // `shared` and p now share pixel data, so duplicateIfShared must make new pixels,
              // and these must be in picture memory too.
              auto shared = p;
              shared.duplicateIfShared();
              return shared;
          } },
        { "copy of the copy", [] (const juce::Image& p) { return copyIntoPictureMemory (p).createCopy(); } },
    };

    for (const auto& size : sizes)
        for (auto format : colourFormats)
        {
            const auto original = noiseInPictureMemory (format, size.width, size.height, 3);
            ASSERT_TRUE (inPictureMemory (original));

            for (const auto& d : derivations)
            {
                const auto made = d.make (original);
                EXPECT_TRUE (inPictureMemory (made)) << d.name << ", " << size.name << ", format " << format;
                EXPECT_NE (made.getPixelData(), original.getPixelData()) << d.name << ", " << size.name;
            }
        }

    // Pictures of JUCE's own types come over as copies.
    const auto native = noisePicture (juce::Image::RGB, 1500, 900, 4);
    // A software picture is outside picture memory, so it is copied in with the same row bytes.
    const auto copied = copyIntoPictureMemory (native);
    EXPECT_TRUE (inPictureMemory (copied));
    EXPECT_EQ (rowBytes (copied), rowBytes (native));
    EXPECT_TRUE (copyIntoPictureMemory (juce::Image()).isNull());
}

// Every mix of copying, change and side changed is tried. The changed picture must differ
// afterwards and the other must keep its bytes.
TEST (PictureMemory, AChangeToACopyLeavesTheOriginalUntouchedAndTheOtherWayRound)
{
    struct Copying
    {
        const char* name;
        std::function<juce::Image (const juce::Image&)> copy;
    };

    const std::vector<Copying> copyings {
        { "createCopy", [] (const juce::Image& p) { return p.createCopy(); } },
        { "copyIntoPictureMemory", [] (const juce::Image& p) { return copyIntoPictureMemory (p); } },
        { "copy of a clipped picture", [] (const juce::Image& p) { return p.getClippedImage (p.getBounds().withWidth (p.getWidth() - 1)).createCopy(); } },
    };

    struct Change
    {
        const char* name;
        std::function<void (juce::Image&)> apply;
    };

    // A partly transparent ARGB picture drawn over the one being changed.
    const auto stamp = noisePicture (juce::Image::ARGB, 40, 30, 9);
    const std::vector<Change> changes {
        { "bytes written", [] (juce::Image& p) { fillBytes (p, 0x5a); } },
        { "drawn into with juce::Graphics", [&] (juce::Image& p)
          {
              juce::Graphics g (p);
              g.setColour (juce::Colours::orange.withAlpha (0.7f));
              g.fillRect (p.getBounds().reduced (3));
              g.drawImageAt (stamp, 1, 2);
          } },
        { "an effect applied", [] (juce::Image& p) { applyEffect (p, 15); } },
    };

    for (const auto& size : sizes)
        for (auto format : colourFormats)
        {
            const auto content = noisePicture (format, size.width, size.height, 7);

            for (const auto& copying : copyings)
                for (const auto& change : changes)
                    for (bool changeTheCopy : { true, false })
                    {
                        SCOPED_TRACE (std::string (size.name) + ", " + copying.name + ", " + change.name
                                      + (changeTheCopy ? ", copy changed" : ", original changed"));
                        // Each run gets a new original, so no change carries over from an earlier
                        // run.
                        auto original = copyIntoPictureMemory (content);
                        auto copy = copying.copy (original);
                        ASSERT_TRUE (copy.isValid());

                        auto& changed = changeTheCopy ? copy : original;
                        auto& untouched = changeTheCopy ? original : copy;
                        const auto before = rowBytes (untouched);
                        const auto changedBefore = rowBytes (changed);

                        change.apply (changed);

                        // Without this, a change that did nothing would let the next check pass
                        // without proving anything.
                        EXPECT_NE (rowBytes (changed), changedBefore); // the change did happen
                        EXPECT_EQ (rowBytes (untouched), before);
                    }
        }
}

TEST (PictureMemory, PicturesAliveAtTheSameTimeNeverShareMemoryWhileMemoryIsReused)
{
    // Slider steps as the editor makes them: a new result from the source, then each view's copy
    // of it; each new picture is marked with a value of its own and must keep it.
    const auto source = noiseInPictureMemory (juce::Image::RGB, 1201, 999, 5);
    juce::Image result, mainViewCopy, rightViewCopy, mainViewShown, rightViewShown;
    std::map<const std::uint8_t*, int> timesHandedOut;
    // One mark per picture, starting at 1: 12 steps of 3 pictures reach 36, so marks never wrap or
    // repeat.
    std::uint8_t mark = 1;

    auto makeMarked = [&] (const juce::Image& from)
    {
        auto picture = from.createCopy();
        fillBytes (picture, mark++);
        // Counting by address shows how many distinct blocks all the steps were handed.
        ++timesHandedOut[pixelMemory (picture)];
        return picture;
    };

    for (int step = 0; step < 12; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        result = makeMarked (source);
        // makeMarked has already advanced mark, so the result carries mark - 1 and its two copies
        // the next two values.
        const auto resultMark = (std::uint8_t) (mark - 1);
        mainViewCopy = makeMarked (result);
        // The shown pictures share the result's pixels, so the old result stays alive while the
        // next step's result is made.
        mainViewShown = result;
        rightViewCopy = makeMarked (result);
        rightViewShown = result;

        EXPECT_TRUE (allBytesAre (result, resultMark));
        EXPECT_TRUE (allBytesAre (mainViewCopy, (std::uint8_t) (resultMark + 1)));
        EXPECT_TRUE (allBytesAre (rightViewCopy, (std::uint8_t) (resultMark + 2)));
        // The source must still hold what a fresh noise picture of the same seed holds.
        EXPECT_EQ (rowBytes (source), rowBytes (noisePicture (juce::Image::RGB, 1201, 999, 5)));
    }

    // The steps did run in reused memory: the same few blocks over and over.
    EXPECT_LE (timesHandedOut.size(), (size_t) (3 + PictureMemory::maxHeldBlocks));
}

TEST (PictureMemory, APictureJuceAsksToBeClearedIsClearEvenInMemoryAnEarlierPictureUsed)
{
    struct ClearedPicture
    {
        const char* name;
        juce::Image::PixelFormat format;
        int width, height;
        std::function<juce::Image()> make;
    };

    // Transparent pictures: every way of copying them keeps them all zero, unless the new
    // picture started from an earlier picture's bytes.
    const auto transparent = newPicture (juce::Image::ARGB, 1300, 1100, true);
    // Both are created cleared, so each of their bytes is zero.
    const auto transparentSmall = newPicture (juce::Image::ARGB, 700, 500, true);

    const std::vector<ClearedPicture> cases {
        { "new cleared ARGB picture", juce::Image::ARGB, 1200, 1000, [] { return newPicture (juce::Image::ARGB, 1200, 1000, true); } },
        { "new cleared RGB picture", juce::Image::RGB, 1200, 1000, [] { return newPicture (juce::Image::RGB, 1200, 1000, true); } },
        { "new cleared single-channel picture", juce::Image::SingleChannel, 2100, 1500,
          [] { return newPicture (juce::Image::SingleChannel, 2100, 1500, true); } },
        { "rescaled transparent picture", juce::Image::ARGB, 1200, 1000,
          [&] { return transparentSmall.rescaled (1200, 1000, juce::Graphics::mediumResamplingQuality); } },
        { "copy of a clipped transparent picture", juce::Image::ARGB, 1200, 1000,
          [&] { return transparent.getClippedImage ({ 50, 60, 1200, 1000 }).createCopy(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // `earlier` lives only in the inner scope, so its block, every byte set to 0xa5, is
        // released before c.make() runs.
        const std::uint8_t* earlierMemory = nullptr;
        {
            auto earlier = newPicture (c.format, c.width, c.height);
            fillBytes (earlier, 0xa5);
            earlierMemory = pixelMemory (earlier);
        }

        const auto cleared = c.make();
        // Only reused memory shows clearing; on fresh memory the zero check could pass without it.
        ASSERT_EQ (pixelMemory (cleared), earlierMemory); // the earlier picture's memory was reused
        EXPECT_TRUE (allBytesAre (cleared, 0));
    }
}

// Each drawing runs on a JUCE software copy and on a picture-memory copy of the same content.
// Strides and row bytes must match, and so must the results of effects 0 to 19.
TEST (PictureMemory, PixelsAreLaidOutAndDrawnByteForByteAsInJuceSoftwareImages)
{
    juce::Path logo;
    logo.loadPathFromData (logoPathData, logoPathDataSize);
    const auto overlay = noisePicture (juce::Image::ARGB, 300, 200, 11);

    struct Drawing
    {
        const char* name;
        std::function<juce::Image (juce::Image)> apply; // changes or derives from the given picture
    };

    const std::vector<Drawing> drawings {
        { "path at opacity", [&] (juce::Image p)
          {
              juce::Graphics g (p);
              g.setOpacity (0.43f);
              g.fillPath (logo, logo.getTransformToScaleToFit (p.getBounds().reduced (20).toFloat(), true));
              return p;
          } },
        { "picture drawn over at opacity", [&] (juce::Image p)
          {
              juce::Graphics g (p);
              g.setOpacity (0.61f);
              g.drawImage (overlay, juce::Rectangle<float> (7.0f, 9.0f, 300.0f, 200.0f));
              return p;
          } },
        { "picture drawn scaled", [&] (juce::Image p)
          {
              juce::Graphics g (p);
              g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
              g.drawImageTransformed (overlay, juce::AffineTransform::scale (2.7f, 1.9f).translated (3.5f, 1.25f));
              return p;
          } },
        { "gradient", [] (juce::Image p)
          {
              juce::Graphics g (p);
              g.setGradientFill (juce::ColourGradient (juce::Colours::red.withAlpha (0.3f), 0, 0, juce::Colours::blue, 500, 300, true));
              g.fillEllipse (p.getBounds().toFloat().reduced (10.0f));
              return p;
          } },
        { "rescaled", [] (juce::Image p) { return p.rescaled (333, 222, juce::Graphics::mediumResamplingQuality); } },
        { "converted to the other format", [] (juce::Image p)
          { return p.convertedToFormat (p.getFormat() == juce::Image::RGB ? juce::Image::ARGB : juce::Image::RGB); } },
        { "copy of a clipped part", [] (juce::Image p) { return p.getClippedImage ({ 11, 13, 501, 377 }).createCopy(); } },
    };

    for (auto format : colourFormats)
        for (const auto& size : { PictureSize { "small", 610, 470 }, PictureSize { "large", 1201, 999 } })
        {
            const auto content = noisePicture (format, size.width, size.height, 13);
            // The software reference has the same content as the copy made into picture memory.
            const auto software = juce::SoftwareImageType().convert (content);

            for (const auto& d : drawings)
            {
                SCOPED_TRACE (std::string (d.name) + ", " + size.name + ", format " + std::to_string (format));
                // apply takes its picture by value, so each drawing works on a copy of its own.
                const auto expected = d.apply (software.createCopy());
                const auto drawn = d.apply (copyIntoPictureMemory (content));
                ASSERT_TRUE (inPictureMemory (drawn));
                ASSERT_EQ (drawn.getFormat(), expected.getFormat());

                const juce::Image::BitmapData a (drawn, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
                // Equal strides mean the rows are laid out alike, not only that the pixels agree.
                EXPECT_EQ (a.lineStride, b.lineStride);
                EXPECT_EQ (a.pixelStride, b.pixelStride);
                EXPECT_EQ (rowBytes (drawn, definedLastColumn (d.name, format)), rowBytes (expected, definedLastColumn (d.name, format)));
            }

            // Every effect number from 0 to 19 must compute the same bytes in either memory.
            for (int effect = 0; effect < 20; ++effect)
            {
                auto expected = software.createCopy();
                auto computed = copyIntoPictureMemory (content);
                applyEffect (expected, effect);
                applyEffect (computed, effect);
                EXPECT_EQ (rowBytes (computed), rowBytes (expected)) << "effect " << effect << ", " << size.name;
            }
        }
}

using PictureMemoryComposition = SharedStateTest;

// The composition runs twice on the shared state, first from a software source and then from a
// picture-memory source. Result and thumbnail base must both be in picture memory and match the
// software run.
TEST_F (PictureMemoryComposition, ResultAndThumbnailSourceAreTheSameBytesAndInPictureMemory)
{
    loadWatermark();
    watermarkEnabled = true;

    for (auto format : colourFormats)
    {
        const auto content = noisePicture (format, 1201, 999, 17);

        auto composeFrom = [&] (const juce::Image& source)
        {
            // Source first, then effect 6 on a copy of it, then composeResult at 0.37, and
            // makeThumbnailBase last.
            sourceImage = source;
            effectImage = source.createCopy();
            applyEffect (effectImage, 6);
            composeResult (0.37f);
            makeThumbnailBase();
            // Taken from the shared state before the second run overwrites it.
            return std::make_pair (resultImage, thumbnailBase);
        };

        const auto expected = composeFrom (juce::SoftwareImageType().convert (content));
        const auto made = composeFrom (copyIntoPictureMemory (content));

        EXPECT_TRUE (inPictureMemory (made.first));
        EXPECT_TRUE (inPictureMemory (made.second));
        EXPECT_EQ (rowBytes (made.first), rowBytes (expected.first)) << "format " << format;
        const bool lastColumn = definedLastColumn ("rescaled", format); // the thumbnail source is rescaled
        EXPECT_EQ (rowBytes (made.second, lastColumn), rowBytes (expected.second, lastColumn)) << "format " << format;
    }
}

TEST (PictureMemory, BlocksAreHeldOnlyWhileAPictureOfTheirSizeIsAlive)
{
    struct Sequence
    {
        const char* name;
        std::function<void()> run; // leaves no picture alive
    };

    // Each step replaces all three pictures, so earlier blocks are released while pictures of the
    // source's size stay alive.
    auto sliderSteps = [] (const juce::Image& source, int steps)
    {
        juce::Image result, mainCopy, rightCopy;

        for (int step = 0; step < steps; ++step)
        {
            result = source.createCopy();
            mainCopy = result.createCopy();
            rightCopy = result.createCopy();
        }
    };

    const std::vector<Sequence> sequences {
        { "a large picture, then a small one", [&]
          {
              auto picture = noiseInPictureMemory (juce::Image::RGB, 1600, 1200, 1);
              sliderSteps (picture, 4);
              EXPECT_GT (PictureMemory::heldBytes(), 0u) << "the steps reuse held blocks";
              picture = noiseInPictureMemory (juce::Image::RGB, 800, 600, 2);
              sliderSteps (picture, 4);
          } },
        { "a large picture, then one of another large size", [&]
          {
              auto picture = noiseInPictureMemory (juce::Image::ARGB, 1600, 1200, 3);
              sliderSteps (picture, 4);
              picture = noiseInPictureMemory (juce::Image::ARGB, 1500, 1000, 4);
              sliderSteps (picture, 4);
          } },
        { "a large picture of a new size made and dropped, as by an Open that fails", [&]
          {
              const auto small = noiseInPictureMemory (juce::Image::RGB, 800, 600, 5);
              sliderSteps (small, 2);
              // Dropped at the end of the lambda without ever being filled.
              auto unfinished = newPicture (juce::Image::RGB, 3000, 2000);
          } },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.name);
        sequence.run();
        // Once no picture is left alive, no block may be held, whatever sizes came before.
        EXPECT_EQ (PictureMemory::heldBytes(), 0u);
    }

    // While the pictures of a size are alive, their released blocks are held.
    const auto source = noiseInPictureMemory (juce::Image::RGB, 1600, 1200, 6);
    sliderSteps (source, 4);
    // Ceiling division: the RGB picture's 1600 * 3 * 1200 = 5,760,000 bytes, rounded up to whole
    // huge pages, give one block's size.
    const auto hugePages = ((size_t) (1600 * 3) * 1200 + PictureMemory::hugePageBytes - 1) / PictureMemory::hugePageBytes;
    const auto blockBytes = hugePages * PictureMemory::hugePageBytes;
    // While the source lives, exactly maxHeldBlocks blocks of that size stay held.
    EXPECT_EQ (PictureMemory::heldBytes(), (size_t) PictureMemory::maxHeldBlocks * blockBytes);
}

TEST (PictureMemory, APictureWhosePixelsCannotBeHadIsNeverMadeWithoutThem)
{
    // The sources are made while memory is plentiful: a large one (huge-page blocks) and a small one (heap).
    const auto large = noiseInPictureMemory (juce::Image::RGB, 2400, 1700, 8);
    const auto small = noiseInPictureMemory (juce::Image::ARGB, 700, 500, 9);

    struct Making
    {
        const char* name;
        std::function<juce::Image()> make;
    };

    // Large and small, new and copied, rescaled and copied in: each must either get its pixels or
    // throw.
    const std::vector<Making> makings {
        { "new large picture", [] { return newPicture (juce::Image::RGB, 2400, 1700); } },
        { "new small picture", [] { return newPicture (juce::Image::ARGB, 700, 500, true); } },
        { "copy of a large picture", [&] { return large.createCopy(); } },
        { "copy of a small picture", [&] { return small.createCopy(); } },
        { "rescaled copy", [&] { return large.rescaled (2000, 1500, juce::Graphics::mediumResamplingQuality); } },
        { "copy into picture memory", [&] { return copyIntoPictureMemory (juce::SoftwareImageType().convert (small)); } },
    };

    for (const auto& making : makings)
    {
        SCOPED_TRACE (making.name);
        std::vector<juce::Image> made;
        // Reserved before the limit, so push_back needs no memory under it. The capacity also caps
        // the loop at 1000 pictures.
        made.reserve (1000);
        bool ranOut = false;

        {
            // The limit holds only inside this scope.
            const AddressSpaceLimit limit (megabytes (48));
            // Without an active limit memory would not run out, and the checks below would mean
            // nothing.
            ASSERT_TRUE (limit.active);

            // Pictures are made until memory runs out; each one that is made has its pixels.
            while (! ranOut && made.size() < made.capacity())
            {
                try
                {
                    made.push_back (making.make());
                    // A picture that is returned must have a pixel pointer; running out must show
                    // as bad_alloc instead.
                    EXPECT_NE (pixelMemory (made.back()), nullptr);
                }
                catch (const std::bad_alloc&)
                {
                    ranOut = true;
                }
            }
        }

        // Memory must really run out within 1000 pictures.
        EXPECT_TRUE (ranOut);
        // Every picture made under the limit is released, and with the limit gone a new one must
        // succeed.
        made.clear();
        EXPECT_NE (pixelMemory (making.make()), nullptr) << "with memory back, the picture is made";
    }
}
