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
