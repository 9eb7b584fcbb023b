// Save with too little memory to encode the picture: the user is told in words, the old file stays
// as it was, and the editor goes on. A program of its own: blocks of a megabyte or more always come
// from fresh mappings (set before anything else runs), never from heap memory that earlier tests
// freed, and every thread allocates from the one heap, never from the heap set aside for a thread
// that a save started earlier, so the address-space limit alone decides whether the writers get
// their memory.

#include "MemoryShortageFixture.h"

#include <malloc.h>

namespace
{
const int largeBlocksAlwaysMapped = mallopt (M_MMAP_THRESHOLD, 1 << 20);
const int oneHeapForAllThreads = mallopt (M_ARENA_MAX, 1);
} // namespace

TEST_F (ControlsWithoutMemory, ASaveWithoutMemorySaysSoAndLeavesTheOldFileAsItWas)
{
    open ("photo.jpg", encodeJpeg (makeTestPicture (3000, 2000, 7)));
    sliderSteps();
    runQueuedMessages();

    struct Case
    {
        const char* name;
        const char* fileName;
        bool withoutResult; // the result picture itself must first be made from the source
    };

    const std::vector<Case> cases {
        { "PNG", "saved.png", false },
        { "JPEG", "saved.jpg", false },
        { "JPEG, the name completed", "saved", false },
        { "PNG without a result picture", "plain.png", true },
    };

    const Bytes oldFile = textBytes ("the picture saved before");

    double strength = 3.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = "case-" + juce::String (strength); // a folder of its own for each case
        const auto chosen = scratch.file (folder + "/" + c.fileName);
        const auto target = saveTargetFor (chosen);
        scratch.write (folder + "/" + target.getFileName(), oldFile);

        if (c.withoutResult)
            resultImage = {};

        giveBackHeldBlocks();
        SaveOutcome outcome {};
        std::vector<SeenBox> seen;

        {
            ModalBoxAnswerer user ({ 1 }); // "Replace" for a completed name that exists
            const AddressSpaceLimit limit (megabytes (6));
            ASSERT_TRUE (limit.active);
            outcome = saveResultTo (chosen);
            seen = user.seen;
        }

        EXPECT_EQ (outcome, SaveOutcome::failed);
        EXPECT_EQ (readBytes (target), oldFile);
        ASSERT_FALSE (seen.empty());
        EXPECT_EQ (seen.back().title, ImageFileTexts::saveFailedTitle);
        EXPECT_TRUE (seen.back().accessibleText.contains (ImageFileTexts::notEnoughMemoryToSaveMessage))
            << seen.back().accessibleText;
        EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1)
            << "no temporary file stays behind";

        // The editor goes on: with memory back, a strength step shows and the same save writes the file.
        slider (2)->slider.setValue (strength, juce::sendNotificationSync);
        EXPECT_TRUE (sameFormatAndPixels (mainView->fullImage, resultImage));
        strength += 1.0;
        {
            ModalBoxAnswerer again ({ 1 });
            EXPECT_EQ (saveResultTo (chosen), SaveOutcome::written);
        }
        EXPECT_NE (readBytes (target), oldFile);
    }
}
