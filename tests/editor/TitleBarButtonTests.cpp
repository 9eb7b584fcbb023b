// The look-and-feel's colours and its title-bar buttons: which types exist, their glyphs and how
// they paint in each state.
#include "EditorTestSupport.h"
#include "editor/LookAndFeel_Kelm.h"
#include <memory>

namespace
{
// Expected for the title text, for each button's colour field and for glyphs drawn in the normal
// state; a hovered button inside a window is filled with it.
const juce::Colour glyph { 0xff9ea9bd };
// Expected as the colour scheme's widget background and as the fill of an unhovered button inside
// a window; a hovered button's glyph is drawn in it.
const juce::Colour barFill { 0xff050505 };

// A value handed to createDocumentWindowButton, with the name and button text the resulting button
// must carry.
struct ButtonTypeCase
{
    int type;
    const char* expectedName; // nullptr: no button
};

class DocumentWindowButtonTypes : public ::testing::TestWithParam<ButtonTypeCase> {};
} // namespace

TEST_P (DocumentWindowButtonTypes, OnlyMinimiseMaximiseAndCloseExist)
{
    LookAndFeel_Kelm lnf;
    // The factory returns null for types it makes no button for, so the unique_ptr may hold
    // nothing and the null case is checked first.
    std::unique_ptr<juce::Button> button (lnf.createDocumentWindowButton (GetParam().type));

    if (GetParam().expectedName == nullptr)
    {
        EXPECT_EQ (button, nullptr);
        return;
    }

    ASSERT_NE (button, nullptr);
    // ASSERT rather than EXPECT, since the checks below read members through the cast pointer.
    auto* kelmButton = dynamic_cast<KelmDocumentWindowButton*> (button.get());
    ASSERT_NE (kelmButton, nullptr);
    EXPECT_EQ (kelmButton->getName(), juce::String (GetParam().expectedName));
    EXPECT_EQ (kelmButton->getButtonText(), juce::String (GetParam().expectedName));
    EXPECT_EQ (kelmButton->colour, glyph);
}

// 1, 2 and 4 are the minimise, maximise and close flags of juce::DocumentWindow; 0, the
// combinations 3 and 7, and values past the flags such as 8 must give no button.
INSTANTIATE_TEST_SUITE_P (Types0To8, DocumentWindowButtonTypes,
                          ::testing::Values (ButtonTypeCase { 0, nullptr }, ButtonTypeCase { 1, "minimise" },
                                             ButtonTypeCase { 2, "maximise" }, ButtonTypeCase { 3, nullptr },
                                             ButtonTypeCase { 4, "close" }, ButtonTypeCase { 5, nullptr },
                                             ButtonTypeCase { 6, nullptr }, ButtonTypeCase { 7, nullptr },
                                             ButtonTypeCase { 8, nullptr }));

TEST (TitleBarGlyphs, OnlyTheMaximiseButtonChangesGlyphWithItsToggleState)
{
    LookAndFeel_Kelm lnf;
    for (int type : { 1, 2, 4 })
    {
        std::unique_ptr<juce::Button> b (lnf.createDocumentWindowButton (type));
        // A reference cast throws std::bad_cast on a wrong type, which fails the test.
        auto& button = dynamic_cast<KelmDocumentWindowButton&> (*b);
        EXPECT_FALSE (button.normalShape.isEmpty());
        // Both the bounds and the path's string form are compared, so two different paths with
        // equal bounds still count as differing.
        const bool shapesDiffer = button.normalShape.getBounds() != button.toggledShape.getBounds()
                                  || button.normalShape.toString() != button.toggledShape.toString();
        EXPECT_EQ (shapesDiffer, type == 2) << "type " << type;
    }
}

TEST (TitleBarGlyphs, ShapesSpanTheUnitSquareAndTheFrameTwoOverlappingSquares)
{
    LookAndFeel_Kelm lnf;
    std::unique_ptr<juce::Button> minimise (lnf.createDocumentWindowButton (1));
    std::unique_ptr<juce::Button> maximise (lnf.createDocumentWindowButton (2));
    // The minimise glyph is in unit coordinates: the bar must reach from x 0 to x 1, across the
    // full width.
    const auto bar = dynamic_cast<KelmDocumentWindowButton&> (*minimise).normalShape.getBounds();
    EXPECT_NEAR (bar.getX(), 0.0f, 1e-5f);
    EXPECT_NEAR (bar.getRight(), 1.0f, 1e-5f);
    EXPECT_NEAR (bar.getHeight(), 0.15f, 1e-5f); // a bar 0.15 thick around y = 0.5
    EXPECT_NEAR (bar.getCentreY(), 0.5f, 1e-5f);

    // The maximise button's toggled glyph is not scaled to the unit square; its bounds come from
    // the stroked outline in its own units.
    const auto& frame = dynamic_cast<KelmDocumentWindowButton&> (*maximise).toggledShape;
    const auto fb = frame.getBounds();
    // outline of 0..100 and 45..145 squares stroked 30 wide: -15 .. 160
    EXPECT_NEAR (fb.getX(), -15.0f, 0.5f);
    EXPECT_NEAR (fb.getRight(), 160.0f, 0.5f);
    EXPECT_TRUE (frame.contains (0.0f, 50.0f));      // back square's left side
    EXPECT_TRUE (frame.contains (145.0f, 100.0f));   // front square's right side
    // (95, 95) lies within 15 of the back square's corner at (100, 100), so this only holds if the
    // part of the back outline behind the front square is left out.
    EXPECT_FALSE (frame.contains (95.0f, 95.0f));    // inside the front square
    // (22, 22) is 22 from the back square's sides and 23 from the front square's, beyond the 15
    // half-width of the stroke.
    EXPECT_FALSE (frame.contains (22.0f, 22.0f));    // inside the back square
}

TEST (LookAndFeelColours, TitleScrollBarAndSchemeSettings)
{
    LookAndFeel_Kelm lnf;
    EXPECT_EQ (lnf.findColour (juce::DocumentWindow::textColourId), glyph);
    EXPECT_EQ (lnf.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground), barFill);
    // The track and the background of a scroll bar are expected in one and the same colour.
    EXPECT_EQ (lnf.findColour (juce::ScrollBar::trackColourId), juce::Colour (0xff1e1e1e));
    EXPECT_EQ (lnf.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff64748d));
    EXPECT_EQ (lnf.findColour (juce::ScrollBar::backgroundColourId), juce::Colour (0xff1e1e1e));
}

namespace
{
struct PaintCase
{
    const char* what;
    bool insideKelmWindow;
    bool highlighted, down;
    juce::Colour expectedBackground; // at a corner of the button
    juce::Colour expectedGlyph;      // at the centre of the close cross
    bool disabled = false;           // as the framework leaves the buttons of an inactive window
};

class TitleBarButtonPainting : public ::testing::TestWithParam<PaintCase> {};

// Composites top over bottom, giving the pixel expected where the glyph colour at alpha 0.6 is
// drawn over the bar fill.
juce::Colour over (juce::Colour top, juce::Colour bottom) { return bottom.overlaidWith (top); }
} // namespace

TEST_P (TitleBarButtonPainting, FillsAndGlyphFollowTheState)
{
    const auto& c = GetParam();
    LookAndFeel_Kelm lnf;
    // The button takes the bar colours only as a child of a window that uses LookAndFeel_Kelm;
    // unparented it paints grey, as the last two cases expect.
    juce::ResizableWindow window ("w", false);
    window.setLookAndFeel (&lnf);
    // The close button is used because its cross runs through the centre pixel (30, 20).
    std::unique_ptr<juce::Button> b (lnf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    b->setBounds (0, 0, 60, 40); // wider than tall: glyph in a centred 16 x 16 box
    b->setEnabled (! c.disabled);
    if (c.insideKelmWindow)
        window.addAndMakeVisible (*b);

    // Cleared to transparent, so any pixel the button does not paint fails the colour checks.
    juce::Image canvas (juce::Image::ARGB, 60, 40, true);
    {
        // The Graphics lives only inside this block, so it is finished with the canvas before its
        // pixels are read.
        juce::Graphics g (canvas);
        dynamic_cast<KelmDocumentWindowButton&> (*b).paintButton (g, c.highlighted, c.down);
    }
    EXPECT_TRUE (colourNear (canvas.getPixelAt (2, 2), c.expectedBackground)) << c.what;
    EXPECT_TRUE (colourNear (canvas.getPixelAt (30, 20), c.expectedGlyph)) << c.what;
    // the glyph stays in the square box 0.4 x height around the centre: x 22..38, y 12..28
    EXPECT_TRUE (colourNear (canvas.getPixelAt (20, 20), c.expectedBackground)) << c.what;
    // (20, 20) is two pixels left of the glyph box and (30, 10) two pixels above it, so both must
    // show the background.
    EXPECT_TRUE (colourNear (canvas.getPixelAt (30, 10), c.expectedBackground)) << c.what;

    // Detaches the button and the look-and-feel from the window before the locals are destroyed.
    window.removeChildComponent (b.get());
    window.setLookAndFeel (nullptr);
}

// Hovering swaps fill and glyph colours; pressing while hovered dims the fill to the glyph colour
// at alpha 0.6; pressing without hover, and a disabled button, keep the fill and dim the glyph the
// same way; outside a window the fill is grey.
INSTANTIATE_TEST_SUITE_P (
    States, TitleBarButtonPainting,
    ::testing::Values (PaintCase { "normal", true, false, false, barFill, glyph },
                       PaintCase { "mouse over", true, true, false, glyph, barFill },
                       PaintCase { "pressed", true, true, true, over (glyph.withAlpha (0.6f), barFill), barFill },
                       PaintCase { "down only", true, false, true, barFill, over (glyph.withAlpha (0.6f), barFill) },
                       PaintCase { "window inactive", true, false, false, barFill, over (glyph.withAlpha (0.6f), barFill), true },
                       PaintCase { "outside any window", false, false, false, juce::Colours::grey, glyph },
                       PaintCase { "outside any window, mouse over", false, true, false, glyph,
                                   juce::Colours::grey }));

namespace
{
struct GlyphCase
{
    int type;
    bool toggled;
    bool inkAtCentre; // the plus, the bar and the cross cross the centre; the frame leaves it empty
};
class TitleBarGlyphPainting : public ::testing::TestWithParam<GlyphCase> {};
} // namespace

TEST_P (TitleBarGlyphPainting, ToggleStatePicksTheGlyph)
{
    const auto& c = GetParam();
    LookAndFeel_Kelm lnf;
    std::unique_ptr<juce::Button> b (lnf.createDocumentWindowButton (c.type));
    // 40 x 40 gives a 16 x 16 glyph box centred on (20, 20), the pixel tested.
    b->setBounds (0, 0, 40, 40);
    // dontSendNotification changes the state without running any click or change callback.
    b->setToggleState (c.toggled, juce::dontSendNotification);

    juce::Image canvas (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (canvas);
        dynamic_cast<KelmDocumentWindowButton&> (*b).paintButton (g, false, false);
    }
    const auto background = juce::Colours::grey; // not inside a window
    EXPECT_TRUE (colourNear (canvas.getPixelAt (20, 20), c.inkAtCentre ? glyph : background))
        << "type " << c.type << (c.toggled ? " toggled" : "");
}

// Only the maximise button's toggled glyph, the frame of two squares, leaves the centre uncovered;
// minimise and close draw the same glyph whatever the toggle state.
INSTANTIATE_TEST_SUITE_P (Buttons, TitleBarGlyphPainting,
                          ::testing::Values (GlyphCase { 1, false, true }, GlyphCase { 1, true, true },
                                             GlyphCase { 2, false, true }, GlyphCase { 2, true, false },
                                             GlyphCase { 4, false, true }, GlyphCase { 4, true, true }));
