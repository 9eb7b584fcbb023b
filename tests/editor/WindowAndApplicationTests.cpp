// The application's name and the main window's initial bounds.
#include "EditorTestSupport.h"
#include "editor/MainWindow.h"
#include "editor/TavelinApplication.h"

struct BoundsCase
{
    int userW, userH;
    juce::Rectangle<int> expected;
};

class InitialWindowBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P (InitialWindowBounds, FollowTheUserAreaWithMinimumSize)
{
    const auto& c = GetParam();
    EXPECT_EQ (MainWindow::initialBoundsFor (c.userW, c.userH), c.expected);
}

INSTANTIATE_TEST_SUITE_P (UserAreas, InitialWindowBounds,
                          ::testing::Values (BoundsCase { 1440, 877, { 144, 87, 1000, 700 } },
                                             BoundsCase { 1920, 1057, { 192, 105, 1000, 700 } },
                                             BoundsCase { 2560, 1417, { 256, 141, 1280, 921 } },
                                             // 0.65f is a little below 0.65: 935, not 936
                                             BoundsCase { 2560, 1440, { 256, 144, 1280, 935 } },
                                             BoundsCase { 800, 600, { 80, 60, 1000, 700 } }));

struct ScreenCase
{
    const char* what;
    juce::Rectangle<int> userArea; // in desktop coordinates
    juce::Rectangle<int> expected;
};

void PrintTo (const ScreenCase& c, std::ostream* os) { *os << c.what; }

class InitialWindowBoundsOnAScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P (InitialWindowBoundsOnAScreen, StayAsTheyAreWhereTheyFitAndLieInsideTheUserAreaOtherwise)
{
    const auto& c = GetParam();
    const auto bounds = MainWindow::initialBoundsWithin (c.userArea);
    EXPECT_EQ (bounds.toString(), c.expected.toString());
    if (! c.userArea.isEmpty())
    {
        EXPECT_TRUE (c.userArea.contains (bounds)) << bounds.toString() << " is not inside " << c.userArea.toString();
    }
}

INSTANTIATE_TEST_SUITE_P (
    Screens, InitialWindowBoundsOnAScreen,
    ::testing::Values (
        // fits: exactly the place and size the user area's size gives
        ScreenCase { "1920 x 1080, no panel", { 0, 0, 1920, 1080 }, { 192, 108, 1000, 702 } },
        ScreenCase { "1920 x 1080, 23-pixel top bar", { 0, 23, 1920, 1057 }, { 192, 105, 1000, 700 } },
        ScreenCase { "1440 x 900, 23-pixel top bar", { 0, 23, 1440, 877 }, { 144, 87, 1000, 700 } },
        ScreenCase { "2560 x 1440, no panel", { 0, 0, 2560, 1440 }, { 256, 144, 1280, 935 } },
        // the bottom edge would lie off the screen: moved up
        ScreenCase { "1366 x 768, 40-pixel bottom panel", { 0, 0, 1366, 728 }, { 136, 28, 1000, 700 } },
        ScreenCase { "1366 x 768, 40-pixel top panel", { 0, 40, 1366, 728 }, { 136, 68, 1000, 700 } },
        ScreenCase { "1366 x 768, 64-pixel left panel", { 64, 0, 1302, 768 }, { 130, 68, 1000, 700 } },
        // a panel would cover the title bar or the left edge: moved down or right
        ScreenCase { "1920 x 1080, 150-pixel top panel", { 0, 150, 1920, 930 }, { 192, 150, 1000, 700 } },
        ScreenCase { "1920 x 1080, 300-pixel left panel", { 300, 0, 1620, 1080 }, { 300, 108, 1000, 702 } },
        // smaller than the window: shrunk to the user area
        ScreenCase { "800 x 600, 32-pixel bottom panel", { 0, 0, 800, 568 }, { 0, 0, 800, 568 } },
        ScreenCase { "1024 x 600, 24-pixel top and left panels", { 24, 24, 1000, 576 }, { 24, 24, 1000, 576 } },
        // no display known: the bounds for an area of size 0, never a window of size 0
        ScreenCase { "no user area", {}, { 0, 0, 1000, 700 } }));

TEST (Application, NameIsTheExactWindowTitleAndAllowsManyInstances)
{
    TavelinApplication app;
    EXPECT_EQ (app.getApplicationName(), juce::String ("Kelm Glimora & Effects Beta 1.5.4 [Kelm AI Department]"));
    EXPECT_EQ (app.getApplicationVersion(), juce::String ("1.5.4"));
    EXPECT_TRUE (app.moreThanOneInstanceAllowed());
    EXPECT_EQ (app.ownedMainWindow, nullptr);
    app.shutdown(); // with no window held: nothing to do
    EXPECT_EQ (app.ownedMainWindow, nullptr);
}

namespace
{
// The application with its quit requests counted instead of ending the message loop, and the
// window's look-and-feel noted at the moment each request arrives.
struct QuitRecordingApplication : TavelinApplication
{
    void systemRequestedQuit() override
    {
        ++quitRequests;
        lookAndFeelWhenAsked = &ownedMainWindow->getLookAndFeel();
    }

    int quitRequests = 0;
    juce::LookAndFeel* lookAndFeelWhenAsked = nullptr;
};

class MainWindowClose : public SharedStateTest {};
} // namespace

TEST_F (MainWindowClose, TheCloseButtonAsksToQuitWhileTheWindowKeepsItsLookAndItsTitleBarButtons)
{
    QuitRecordingApplication app;
    app.initialise ({});
    ASSERT_NE (app.ownedMainWindow, nullptr);
    auto& window = *app.ownedMainWindow;
    ASSERT_EQ (&window.getLookAndFeel(), &window.windowLookAndFeel);

    // A change of look-and-feel would delete these buttons and make new ones.
    juce::Component::SafePointer<juce::Button> closeButton (window.getCloseButton());
    juce::Component::SafePointer<juce::Button> minimiseButton (window.getMinimiseButton());
    juce::Component::SafePointer<juce::Button> maximiseButton (window.getMaximiseButton());
    ASSERT_TRUE (closeButton != nullptr && minimiseButton != nullptr && maximiseButton != nullptr);

    closeButton->triggerClick();
    runMessageLoopBriefly();

    EXPECT_EQ (app.quitRequests, 1);
    EXPECT_EQ (app.lookAndFeelWhenAsked, &window.windowLookAndFeel);
    EXPECT_EQ (&window.getLookAndFeel(), &window.windowLookAndFeel);
    EXPECT_TRUE (closeButton != nullptr && minimiseButton != nullptr && maximiseButton != nullptr)
        << "the title-bar buttons were rebuilt";

    app.shutdown();
    EXPECT_EQ (app.ownedMainWindow, nullptr);
}
