// Run by OpenUnderMemoryLimitTests.cpp in a process of its own, never on its own: the editor's
// window content, used (an effect chosen, a strength set), opens the picture named by
// KELM_PICTURE_TO_OPEN while the process may map only KELM_HEADROOM_MB megabytes more. The Open
// either refuses with the memory message and leaves everything as it was, or opens the picture
// whole; the content then paints, and a strength step either shows its result or keeps the last
// one. Prints "outcome: opened" or "outcome: refused" for the parent.

#include "EditorContentFixture.h"
#include "ModalBoxAnswerer.h"

#include "editor/ImageFileActions.h"
#include "editor/ResultViews.h"
#include "tests/support/AddressSpaceLimit.h"

#include <cstdio>
#include <cstdlib>

namespace
{
bool samePicture (const juce::Image& a, const juce::Image& b)
{
    return a.getPixelData() == b.getPixelData();
}

::testing::AssertionResult wholePicture (const juce::Image& picture, juce::Rectangle<int> bounds)
{
    if (! picture.isValid() || picture.getBounds() != bounds)
        return ::testing::AssertionFailure() << "not a picture of " << bounds.toString();

    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

    if (pixels.data == nullptr)
        return ::testing::AssertionFailure() << "no pixels";

    return ::testing::AssertionSuccess();
}

// Everything an Open may change.
struct EditorPictures
{
    std::vector<juce::Image> pictures;
    juce::String label;
    int selectedListRow;
};

EditorPictures editorPictures (MainComponent& content)
{
    EditorPictures e { { sourceImage, effectImage, resultImage, thumbnailBase }, effectLabel->getText(),
                       content.rightPanel.thumbnailList.listBox.getSelectedRow() };

    for (auto* view : { &content.mainViewComponent, &content.compareLeftComponent, &content.compareRightComponent })
    {
        e.pictures.push_back (view->fullImage);
        e.pictures.push_back (view->getImage());
    }

    for (const auto& row : content.rightPanel.thumbnailList.thumbnails)
        e.pictures.push_back (row.first);

    return e;
}
} // namespace

class OpenUnderMemoryLimit : public EditorContentFixture {};

TEST_F (OpenUnderMemoryLimit, RefusesForMemoryKeepingEverythingOrOpensWhole)
{
    const auto* pictureName = std::getenv ("KELM_PICTURE_TO_OPEN");
    const auto* headroomText = std::getenv ("KELM_HEADROOM_MB");
    ASSERT_TRUE (pictureName != nullptr && headroomText != nullptr) << "run only by the memory-limit test";
    const juce::File picture (pictureName);
    const auto headroom = megabytes ((std::size_t) std::atoi (headroomText));

    // The editor in use: an effect chosen and a strength set.
    watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
    list().listBox.selectRow (3);
    runQueuedMessages();
    ASSERT_TRUE (composeAndShowResult (0.6f));
    const auto before = editorPictures (*content);

    juce::Image canvas (juce::Image::RGB, content->getWidth(), content->getHeight(), true);
    ModalBoxAnswerer user;
    OpenOutcome outcome;
    EditorPictures afterOpen;

    {
        const AddressSpaceLimit limit (headroom);
        ASSERT_TRUE (limit.active);
        outcome = openImageFile (picture);
        afterOpen = editorPictures (*content);

        // Painting works whatever the outcome.
        {
            juce::Graphics g (canvas);
            content->paintEntireComponent (g, false);
        }

        const auto lastResult = resultImage;

        if (! composeAndShowResult (0.3f))
        {
            EXPECT_TRUE (samePicture (resultImage, lastResult));
        }

        juce::Graphics g (canvas);
        content->paintEntireComponent (g, false);
    }

    if (outcome == OpenOutcome::opened)
    {
        std::printf ("outcome: opened\n");
        std::fflush (stdout); // seen by the parent even if the process then dies
        EXPECT_TRUE (user.seen.empty());
        const juce::Rectangle<int> bounds (0, 0, 8000, 6000);

        for (const auto& p : { sourceImage, effectImage, resultImage })
            EXPECT_TRUE (wholePicture (p, bounds));

        for (auto* view : views())
            EXPECT_TRUE (wholePicture (view->fullImage, bounds));

        for (const auto& row : list().thumbnails)
            EXPECT_TRUE (wholePicture (row.first, { 0, 0, 150, 150 }));

        EXPECT_EQ (effectLabel->getText(), "Effect: 0 / 20");
        return;
    }

    std::printf ("outcome: refused\n");
    std::fflush (stdout); // seen by the parent even if the process then dies
    ASSERT_EQ (outcome, OpenOutcome::invalid);
    ASSERT_EQ (user.seen.size(), 1u);
    EXPECT_EQ (user.seen[0].accessibleText, "Invalid Image. There is not enough memory to open this picture.");

    // Everything as it was.
    EXPECT_EQ (afterOpen.label, before.label);
    EXPECT_EQ (afterOpen.selectedListRow, before.selectedListRow);
    ASSERT_EQ (afterOpen.pictures.size(), before.pictures.size());

    for (size_t i = 0; i < before.pictures.size(); ++i)
        EXPECT_TRUE (samePicture (afterOpen.pictures[i], before.pictures[i])) << "picture " << i;
}
