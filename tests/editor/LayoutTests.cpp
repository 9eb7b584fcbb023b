// Where the window content, the left panel and the strength slider put their children, and the
// state the content starts in.
#include "EditorTestSupport.h"
#include "editor/LeftComponentsSidePanel.h"
#include "editor/MainComponent.h"
#include "editor/ThumbnailWithSlider.h"
#include <memory>
#include <vector>

// The three heights give the same rectangles, so the panel places its children without reading its
// own height. Each header is 40 tall and each item or toggle 35, stacked downward: imageHeader
// ends at 170, openItem sits at 170 and saveItem at 205. After saveItem ends at 240 there is a
// 40-pixel gap to viewHeader at 280. Toggles are set 30 pixels in from the left.
TEST (LeftPanelLayout, ChildrenSitAtFixedPlacesWhateverThePanelHeight)
{
    LeftComponentsSidePanel panel;
    // The list order doubles as the expected child order, which the second loop checks by index.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected {
        { &panel.logo, { 0, 20, 180, 100 } },          { &panel.imageHeader, { 0, 130, 180, 40 } },
        { &panel.openItem, { 0, 170, 180, 35 } },      { &panel.saveItem, { 0, 205, 180, 35 } },
        { &panel.viewHeader, { 0, 280, 180, 40 } },    { &panel.compareToggle, { 30, 320, 180, 35 } },
        { &panel.watermarkToggle, { 30, 355, 180, 35 } }, { &panel.informationHeader, { 0, 430, 180, 40 } },
        { &panel.feedbackItem, { 0, 470, 180, 35 } },  { &panel.aboutItem, { 0, 505, 180, 35 } },
    };
    // At height 300 the panel is shorter than aboutItem's bottom edge at 540, yet every child must
    // keep the same rectangle, not be squeezed or moved.
    for (int height : { 674, 300, 1400 })
    {
        panel.setBounds (0, 0, 180, height);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (expected[i].first->getBounds(), expected[i].second) << "child " << i << " at height " << height;
    }
    // children in the panel's order
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (panel.getChildComponent ((int) i), expected[i].first);
}

// Headers carry one leading space and items two. The compare toggle starts off and the watermark
// toggle starts on.
TEST (LeftPanelContent, TextsAndToggleStates)
{
    LeftComponentsSidePanel panel;
    EXPECT_EQ (panel.imageHeader.text, juce::String (" Image"));
    EXPECT_EQ (panel.viewHeader.text, juce::String (" View"));
    EXPECT_EQ (panel.informationHeader.text, juce::String (" Information"));
    EXPECT_EQ (panel.openItem.text, juce::String ("  Open"));
    EXPECT_EQ (panel.saveItem.text, juce::String ("  Save"));
    EXPECT_EQ (panel.feedbackItem.text, juce::String ("  Feedback"));
    EXPECT_EQ (panel.aboutItem.text, juce::String ("  About"));
    EXPECT_EQ (panel.compareToggle.getButtonText(), juce::String (" Compare"));
    EXPECT_EQ (panel.watermarkToggle.getButtonText(), juce::String (" Watermark"));
    EXPECT_FALSE (panel.compareToggle.getToggleState());
    EXPECT_TRUE (panel.watermarkToggle.getToggleState());
    // A std::function converts to true only when it holds a target, so this shows that the panel
    // gave each of the four items an action. Streaming the item's text names the failing item.
    for (auto* item : { &panel.openItem, &panel.saveItem, &panel.feedbackItem, &panel.aboutItem })
        EXPECT_TRUE (static_cast<bool> (item->onClick)) << item->text;
}

namespace
{
// The size is stored through a pointer and read only when a test runs.
struct IconCase
{
    const unsigned char* data;
    const std::size_t* size;
    // For the about icon this is 20 / 18, about 1.11.
    float expectedAspect; // width / height
};
class ItemIcons : public ::testing::TestWithParam<IconCase> {};
} // namespace

// The 0.1 tolerance separates 1.0 from 1.11, so a square icon and the about icon cannot pass for
// each other. The bytes are also checked to end in an 'e' record and a zero byte at the positions
// the stored size gives.
TEST_P (ItemIcons, LoadWithTheIconTablesProportions)
{
    juce::Path icon;
    icon.loadPathFromData (GetParam().data, *GetParam().size);
    const auto bounds = icon.getBounds();
    // This stops the test before the ratio is taken, so an empty path never leads to a division by
    // a zero height.
    ASSERT_FALSE (bounds.isEmpty());
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), GetParam().expectedAspect, 0.1f);
    EXPECT_TRUE (icon.isUsingNonZeroWinding());
    EXPECT_EQ (GetParam().data[*GetParam().size - 3], 'e'); // end record, then two zero bytes
    EXPECT_EQ (GetParam().data[*GetParam().size - 1], 0);
}

INSTANTIATE_TEST_SUITE_P (Icons, ItemIcons,
                          ::testing::Values (IconCase { openIconData, &openIconDataSize, 1.0f },
                                             IconCase { saveIconData, &saveIconDataSize, 1.0f },
                                             IconCase { feedbackIconData, &feedbackIconDataSize, 1.0f },
                                             IconCase { aboutIconData, &aboutIconDataSize, 20.0f / 18.0f }));

// mouseEnter sets the highlight. A left mouse-up inside the item clears it and runs onClick once.
// mouseExit clears it without running anything.
TEST (ItemHover, HighlightFollowsThePointerAndEndsWithAMouseUp)
{
    TextShapeComponent item ("  Open", openIconData, openIconDataSize);
    int runs = 0;
    item.onClick = [&runs] { ++runs; };
    item.setBounds (0, 0, 180, 35);

    item.mouseEnter (mouseAt (item, 10, 10));
    EXPECT_TRUE (item.hovered);
    item.mouseUp (mouseAt (item, 10, 10, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (item.hovered);
    EXPECT_EQ (runs, 1);
    item.mouseEnter (mouseAt (item, 10, 10));
    // (10, 100) lies below the item, which is 35 pixels tall.
    item.mouseExit (mouseAt (item, 10, 100));
    EXPECT_FALSE (item.hovered);
    EXPECT_EQ (runs, 1);

    TextShapeComponent inert ("  Save", saveIconData, saveIconDataSize);
    inert.mouseUp (mouseAt (inert, 1, 1, juce::ModifierKeys::leftButtonModifier)); // no action: nothing happens
    EXPECT_FALSE (inert.hovered);
}

namespace
{
// One mouse-up on an item at (0, 0, 180, 35): where the press ended and with which button.
struct ItemReleaseCase
{
    const char* what;
    juce::Point<int> at;
    int buttons;
    bool runsTheAction;
};
// Google Test calls this overload to print a parameter, so a failure names the case by its text
// rather than by raw bytes.
void PrintTo (const ItemReleaseCase& c, std::ostream* os) { *os << c.what; }
class ItemRelease : public ::testing::TestWithParam<ItemReleaseCase> {};
} // namespace

// The pointer always enters at the item's centre first, so only the release point and the buttons
// differ between cases.
TEST_P (ItemRelease, RunsTheActionOnlyForALeftPressReleasedOverTheItem)
{
    const auto& c = GetParam();
    TextShapeComponent item ("  Open", openIconData, openIconDataSize);
    int runs = 0;
    item.onClick = [&runs] { ++runs; };
    item.setBounds (0, 0, 180, 35);

    item.mouseEnter (mouseAt (item, 90, 17));
    item.mouseUp (mouseAt (item, c.at.x, c.at.y, juce::ModifierKeys (c.buttons)));

    EXPECT_EQ (runs, c.runsTheAction ? 1 : 0);
    EXPECT_FALSE (item.hovered); // every mouse-up ends the highlight
}

// (179, 34) runs the action while (180, 17) and (90, 35) do not, so "over the item" means x from 0
// up to but not including 180, and y from 0 up to but not including 35. Shift added to the left
// button still runs the action; a right or middle button alone does not.
INSTANTIATE_TEST_SUITE_P (
    Releases, ItemRelease,
    ::testing::Values (ItemReleaseCase { "left, over the label", { 120, 17 }, juce::ModifierKeys::leftButtonModifier, true },
                       ItemReleaseCase { "left, over the icon corner", { 0, 0 }, juce::ModifierKeys::leftButtonModifier, true },
                       ItemReleaseCase { "left, last pixel of the item", { 179, 34 }, juce::ModifierKeys::leftButtonModifier, true },
                       ItemReleaseCase { "left with shift, over the item", { 90, 17 },
                                         juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier, true },
                       ItemReleaseCase { "right, over the item", { 90, 17 }, juce::ModifierKeys::rightButtonModifier, false },
                       ItemReleaseCase { "middle, over the item", { 90, 17 }, juce::ModifierKeys::middleButtonModifier, false },
                       ItemReleaseCase { "left, dragged off below", { 90, 35 }, juce::ModifierKeys::leftButtonModifier, false },
                       ItemReleaseCase { "left, dragged off to the right", { 180, 17 }, juce::ModifierKeys::leftButtonModifier, false },
                       ItemReleaseCase { "left, dragged off above and left", { -5, -1 }, juce::ModifierKeys::leftButtonModifier, false },
                       ItemReleaseCase { "left, dragged far off", { 500, 500 }, juce::ModifierKeys::leftButtonModifier, false }));

namespace
{
// Where one part of the left panel draws and in which colour, with strips beside it that must
// stay the panel's background.
struct PanelInkCase
{
    const char* what;
    bool openItemHovered;
    juce::Rectangle<int> area;                // where the part draws, in panel coordinates
    juce::Colour colour;                      // its colour
    std::vector<juce::Rectangle<int>> clear;  // beside it: background only
};
void PrintTo (const PanelInkCase& c, std::ostream* os) { *os << c.what; }
// Each case draws a fresh panel and picks a part of it, so one case failing leaves the other cases
// unaffected.
class LeftPanelPainting : public SharedStateTest, public ::testing::WithParamInterface<PanelInkCase> {};

// The count covers a half-open area, with the right and bottom edges excluded. Comparing the count
// with 20 asks whether some ink is there. Comparing it with the area's size asks whether every
// pixel is background.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourNear (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}
} // namespace

// A part counts as drawn when more than 20 pixels are within 8 of its colour. A clear strip must
// match the background within 1 at every pixel; for example, { 0, 20, 33, 100 } must count 3300.
TEST_P (LeftPanelPainting, EachPartInItsColourAndPlace)
{
    const auto& c = GetParam();
    const juce::Colour panelColour (0xff1e1e1e);
    LeftComponentsSidePanel panel;
    panel.setBounds (0, 0, 180, 600);
    // Setting the flag directly leaves paint as the only code that can show the hover colour.
    panel.openItem.hovered = c.openItemHovered;
    // At scale 1.0 the snapshot's pixels line up one to one with panel coordinates, so the case
    // rectangles can be used on it as they stand.
    const auto shot = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

    EXPECT_GT (pixelsNear (shot, c.area, c.colour, 8), 20) << c.what;
    for (auto strip : c.clear)
        EXPECT_EQ (pixelsNear (shot, strip, panelColour, 1), strip.getWidth() * strip.getHeight())
            << c.what << ": something drawn in " << strip.toString();
    // The band from 560 to 600 lies below aboutItem's bottom at 540, so nothing there should be
    // painted.
    EXPECT_EQ (pixelsNear (shot, { 0, 560, 180, 40 }, panelColour, 1), 180 * 40) << "panel background";
}

// The logo must keep a 2-pixel margin on each side: clear at 0 to 33 and 147 to 180, with ink
// allowed from 35 to 145. Between the icon (35 to 60) and the label, which starts at 65, the
// column strip 61 to 64 stays clear. Hovering turns both the icon and the label white.
INSTANTIATE_TEST_SUITE_P (
    Parts, LeftPanelPainting,
    ::testing::Values (
        PanelInkCase { "logo", false, { 35, 20, 110, 100 }, juce::Colour (0xffa0abbf),
                       { { 0, 20, 33, 100 }, { 147, 20, 33, 100 } } },
        PanelInkCase { "section header", false, { 30, 130, 150, 40 }, juce::Colour (0xff64748d), { { 0, 130, 30, 40 } } },
        PanelInkCase { "item icon", false, { 35, 175, 25, 25 }, juce::Colour (0xff9ea9bd),
                       { { 0, 170, 34, 35 }, { 61, 170, 3, 35 } } },
        PanelInkCase { "item label", false, { 65, 170, 115, 35 }, juce::Colour (0xff9ea9bd), {} },
        PanelInkCase { "hovered item icon", true, { 35, 175, 25, 25 }, juce::Colours::white, { { 0, 170, 34, 35 } } },
        PanelInkCase { "hovered item label", true, { 65, 170, 115, 35 }, juce::Colours::white, {} },
        PanelInkCase { "toggle text", false, { 30, 320, 150, 35 }, juce::Colour (0xff9ea9bd), { { 0, 320, 30, 35 } } }));

namespace
{
struct ContentCase
{
    int width;
    juce::Rectangle<int> mainView, leftView, rightView;
    int rightPanelX;
};
class ContentLayout : public SharedStateTest, public ::testing::WithParamInterface<ContentCase> {};
} // namespace

// At width 1000 the right panel sits at 1000 - 180 = 820. The main view runs from 185 to 815,
// leaving 5 pixels beside each panel, so it is 630 wide. The compare views share that width with a
// 2-pixel gap: (630 - 2) / 2 = 314 each, at 185 and 501. At width 1001 the main view is 631 wide
// and each half is still 314, because 314.5 drops its fraction. At width 998 each half is 313 and
// the right half sits at 500.
TEST_P (ContentLayout, PanelsAtTheEdgesAndViewsBetween)
{
    const auto& c = GetParam();
    MainComponent content;
    content.setSize (c.width, 674);
    EXPECT_EQ (content.leftPanel.getBounds(), juce::Rectangle<int> (0, 0, 180, 674));
    EXPECT_EQ (content.rightPanel.getBounds(), juce::Rectangle<int> (c.rightPanelX, 0, 180, 674));
    EXPECT_EQ (content.mainViewComponent.getBounds(), c.mainView);
    EXPECT_EQ (content.compareLeftComponent.getBounds(), c.leftView);
    EXPECT_EQ (content.compareRightComponent.getBounds(), c.rightView);
}

INSTANTIATE_TEST_SUITE_P (Widths, ContentLayout,
                          ::testing::Values (ContentCase { 1000, { 185, 0, 630, 674 }, { 185, 0, 314, 674 }, { 501, 0, 314, 674 }, 820 },
                                             ContentCase { 1001, { 185, 0, 631, 674 }, { 185, 0, 314, 674 }, { 501, 0, 314, 674 }, 821 },
                                             ContentCase { 998, { 185, 0, 628, 674 }, { 185, 0, 313, 674 }, { 500, 0, 313, 674 }, 818 }));

class ContentStart : public SharedStateTest {};

// Building the content stores its three views in the shared view pointers. It starts with only the
// single view visible and the label at "Effect: 0 / 20". The source is the startup picture, 2609
// pixels wide, and the result is an equal copy in its own pixel buffer. The show handlers switch
// which views are visible.
TEST_F (ContentStart, SingleViewOfTheStartupPictureWithAPlainResult)
{
    MainComponent content;
    EXPECT_EQ (mainView, &content.mainViewComponent);
    EXPECT_EQ (compareLeftView, &content.compareLeftComponent);
    EXPECT_EQ (compareRightView, &content.compareRightComponent);
    EXPECT_TRUE (content.mainViewComponent.isVisible());
    EXPECT_FALSE (content.compareLeftComponent.isVisible());
    EXPECT_FALSE (content.compareRightComponent.isVisible());
    EXPECT_EQ (effectLabel->getText(), juce::String ("Effect: 0 / 20"));
    EXPECT_FALSE (effectImage.isValid());
    EXPECT_EQ (sourceImage.getWidth(), 2609);
    // Separate pixel data means writing into the result cannot change the source.
    EXPECT_NE (resultImage.getPixelData(), sourceImage.getPixelData());
    EXPECT_TRUE (samePixels (resultImage, sourceImage));
    EXPECT_EQ (content.mainViewComponent.getImage(), sourceImage);

    onShowCompareViews();
    EXPECT_FALSE (content.mainViewComponent.isVisible());
    EXPECT_TRUE (content.compareLeftComponent.isVisible());
    EXPECT_TRUE (content.compareRightComponent.isVisible());
    onShowSingleView();
    EXPECT_TRUE (content.mainViewComponent.isVisible());
    EXPECT_FALSE (content.compareRightComponent.isVisible());
}

// The toggle's state is set without a notification and the panel's handler is then called
// directly, so the handler must read the toggle's state itself. Compare mode clears the crop
// region and puts the source on the left and the result on the right. The single view's zoom of
// 0.5 survives the switch.
TEST_F (ContentStart, CompareToggleShowsBothPicturesWholeAndKeepsZoomLevels)
{
    MainComponent content;
    content.setSize (1000, 674);
    sourceImage = positionCodedImage (400, 300);
    resultImage = solidImage (400, 300, juce::Colours::green);
    mainView->setFullImage (resultImage);
    mainView->zoomBy (0.5f);
    // Zooming must first produce a crop region, or the test could not see it being cleared.
    ASSERT_FALSE (cropRect.isEmpty());

    auto& toggle = content.leftPanel.compareToggle;
    toggle.setToggleState (true, juce::dontSendNotification);
    content.leftPanel.onCompareToggled();

    EXPECT_TRUE (compareMode);
    EXPECT_TRUE (content.compareLeftComponent.isVisible());
    EXPECT_FALSE (content.mainViewComponent.isVisible());
    EXPECT_TRUE (cropRect.isEmpty());
    EXPECT_EQ (compareLeftView->getImage(), sourceImage);
    EXPECT_EQ (compareRightView->getImage(), resultImage);
    EXPECT_FLOAT_EQ (mainView->zoom, 0.5f);
    EXPECT_EQ (mainView->lastMouseX, 0);

    toggle.setToggleState (false, juce::dontSendNotification);
    content.leftPanel.onCompareToggled();
    EXPECT_FALSE (compareMode);
    EXPECT_TRUE (content.mainViewComponent.isVisible());
    EXPECT_EQ (mainView->getImage(), resultImage);
}

// With the watermark off, the result is exactly the source. With it on, the 20 x 10 mark is
// composed at full intensity and makes a black pixel at (950, 475), near the lower-right corner of
// the 1000 x 500 picture. The zoom region stays as it was, and both result views get the new
// result.
TEST_F (ContentStart, WatermarkToggleComposesAgainAndKeepsTheRegion)
{
    MainComponent content;
    sourceImage = solidImage (1000, 500, juce::Colours::white);
    resultImage = sourceImage.createCopy();
    watermarkPath.addRectangle (0.0f, 0.0f, 20.0f, 10.0f);
    intensity = 1.0f;
    mainView->setFullImage (resultImage);
    mainView->zoomBy (0.5f);
    // The region is copied here so that it can later be compared with cropRect after the toggles.
    const auto region = cropRect;

    auto& toggle = content.leftPanel.watermarkToggle;
    toggle.setToggleState (false, juce::dontSendNotification);
    content.leftPanel.onWatermarkToggled();
    EXPECT_FALSE (watermarkEnabled);
    EXPECT_TRUE (samePixels (resultImage, sourceImage));

    toggle.setToggleState (true, juce::dontSendNotification);
    content.leftPanel.onWatermarkToggled();
    EXPECT_TRUE (watermarkEnabled);
    EXPECT_FALSE (samePixels (resultImage, sourceImage)); // the mark is in the lower-right corner now
    EXPECT_TRUE (colourNear (resultImage.getPixelAt (950, 475), juce::Colours::black, 8));
    EXPECT_EQ (cropRect, region);
    EXPECT_TRUE (samePixels (mainView->fullImage, resultImage));
    EXPECT_TRUE (samePixels (compareRightView->fullImage, resultImage));
}

// At 180 x 180 the slider spans the middle third of the height, 60 to 120, and the label spans the
// bottom third. The slider is inset 9 pixels on each side, giving 180 - 18 = 162. At 10 x 90 the
// inset stays 9, and the width is expected to be 0 rather than 10 - 18 = -8.
TEST (SliderLayout, SliderInTheMiddleThirdAndPercentageBelow)
{
    ThumbnailWithSlider row (10.0f);
    row.setSize (180, 180);
    EXPECT_EQ (row.slider.getBounds(), juce::Rectangle<int> (9, 60, 162, 60));
    EXPECT_EQ (row.percentLabel.getBounds(), juce::Rectangle<int> (0, 120, 180, 60));
    row.setSize (10, 90);
    EXPECT_EQ (row.slider.getBounds(), juce::Rectangle<int> (9, 30, 0, 30));
}
