// Open and Save with the editor's window on the screen: the window is painted afresh before the
// work starts (so nothing of a closed chooser stays on it), and the X server shows the wait cursor
// over it while the work runs, the normal cursor again afterwards.
//
// Runs on a virtual screen of its own (see CMakeLists.txt): nothing else moves the pointer there.

#include "EditorContentFixture.h"
#include "ModalBoxAnswerer.h"
#include "ScreenCursor.h"

#include "editor/ImageFileActions.h"

#include <functional>

namespace
{
// A corner of the window that counts how often it is painted.
struct PaintCounter : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::orange);
    }

    int paints = 0;
};

// The pixels of a picture, with a call made the first time anything reads or writes them.
class WatchedPixels : public juce::ImagePixelData
{
public:
    WatchedPixels (const juce::Image& picture, std::function<void()> onFirstAccess)
        : juce::ImagePixelData (picture.getFormat(), picture.getWidth(), picture.getHeight()),
          pixels (picture.createCopy()), firstAccess (std::move (onFirstAccess))
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return pixels.getPixelData()->createLowLevelContext();
    }

    juce::ImagePixelData::Ptr clone() override { return pixels.createCopy().getPixelData(); }
    std::unique_ptr<juce::ImageType> createType() const override { return pixels.getPixelData()->createType(); }

    void initialiseBitmapData (juce::Image::BitmapData& data, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        if (auto call = std::exchange (firstAccess, nullptr))
            call();

        pixels.getPixelData()->initialiseBitmapData (data, x, y, mode);
    }

private:
    juce::Image pixels;
    std::function<void()> firstAccess;
};

// What the screen showed at one moment of the work.
struct WhileWorking
{
    bool seen = false;
    int paintsBefore = 0;
    std::vector<unsigned long> cursor;
};
} // namespace

class BusyWindowWhileWorking : public EditorContentFixture
{
protected:
    void SetUp() override
    {
        EditorContentFixture::SetUp();
        ASSERT_TRUE (screen.isAvailable()) << "needs an X display with the XFixes extension";

        content->addAndMakeVisible (corner);
        corner.setBounds (0, 0, 10, 10);
        content->setTopLeftPosition (40, 40);
        content->addToDesktop (0);
        content->setVisible (true);
        letTheWindowSettle();
        waitUntilThePointerIsKnownToBeOverTheWindow ({ 40 + content->getWidth() / 2, 40 + content->getHeight() / 2 });

        // The cursor over the window as it is, and the wait cursor.
        normalCursor = screen.shownImage();
        waitCursor = screen.watchImage();
        ASSERT_FALSE (normalCursor.empty());
        ASSERT_GT (waitCursor.size(), 4u + 1u) << "the wait cursor has an image of more than one pixel";
        ASSERT_NE (waitCursor, normalCursor);
        ASSERT_EQ (screen.shownImage(), normalCursor);
    }

    void TearDown() override
    {
        content->removeFromDesktop();
        EditorContentFixture::TearDown();
    }

    static void letTheWindowSettle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (300); }

    // The wait cursor goes to the window the framework knows the pointer to be over; on a busy
    // machine the pointer's arrival can take longer than the settling time to be handled, and a
    // window that appears under a pointer at rest is not always told of it: the pointer moves by a
    // pixel now and then until the window has heard of it.
    void waitUntilThePointerIsKnownToBeOverTheWindow (juce::Point<int> inside)
    {
        const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();

        for (int waited = 0; waited < 10000 && mouse.getComponentUnderMouse() == nullptr; waited += 50)
        {
            if (waited % 500 == 0)
                screen.moveTo (inside.x + (waited / 500) % 2, inside.y);

            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        ASSERT_NE (mouse.getComponentUnderMouse(), nullptr) << "the pointer never arrived over the window";
        letTheWindowSettle();
    }

    // Records the screen as the work sees it; the window has just been asked to repaint, as when a
    // chooser closes over it.
    std::function<void()> recordInto (WhileWorking& moment)
    {
        content->repaint();
        const int paintsAtStart = corner.paints;

        return [this, &moment, paintsAtStart] {
            moment.seen = true;
            moment.paintsBefore = corner.paints - paintsAtStart;
            moment.cursor = screen.shownImage();
        };
    }

    void expectBusyWindow (const WhileWorking& moment)
    {
        ASSERT_TRUE (moment.seen);
        EXPECT_GE (moment.paintsBefore, 1) << "the window was not painted before the work";
        EXPECT_EQ (moment.cursor, waitCursor) << "no wait cursor while working";

        letTheWindowSettle();
        EXPECT_EQ (screen.shownImage(), normalCursor) << "the wait cursor stayed after the work";
    }

    ScreenCursor screen;
    PaintCounter corner;
    std::vector<unsigned long> normalCursor, waitCursor;
};

TEST_F (BusyWindowWhileWorking, SaveShowsTheWaitCursorOverAFreshlyPaintedWindow)
{
    for (const char* name : { "busy.png", "busy.jpg" })
    {
        SCOPED_TRACE (name);
        WhileWorking moment;
        const auto picture = makeTestPicture (600, 400, 3);
        resultImage = juce::Image (new WatchedPixels (picture, recordInto (moment)));

        ModalBoxAnswerer user;
        EXPECT_EQ (saveResultTo (scratch.file (name)), SaveOutcome::written);
        expectBusyWindow (moment);
    }
}

TEST_F (BusyWindowWhileWorking, OpenShowsTheWaitCursorOverAFreshlyPaintedWindow)
{
    const auto file = scratch.write ("busy.png", encodePng (makeTestPicture (600, 400, 4)));
    WhileWorking moment;
    const auto refreshList = onRefreshThumbnails;
    const auto record = recordInto (moment);

    // The effect list starts over near the end of Open's work.
    onRefreshThumbnails = [&] {
        record();
        refreshList();
    };

    ModalBoxAnswerer user;
    EXPECT_EQ (openImageFile (file), OpenOutcome::opened);
    onRefreshThumbnails = refreshList;
    expectBusyWindow (moment);
    EXPECT_TRUE (user.seen.empty());
}
