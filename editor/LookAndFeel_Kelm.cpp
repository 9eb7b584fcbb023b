/*
 * Builds the title-bar glyphs in unit coordinates and hands each one to a
 * KelmDocumentWindowButton, which scales it to its own size. The widget background set here is the
 * colour those buttons paint under their glyphs.
 */
#include "LookAndFeel_Kelm.h"

namespace
{
const juce::Colour glyphColour { 0xff9ea9bd };
constexpr float glyphLineThickness = 0.15f;

juce::Path linesPath (std::initializer_list<juce::Line<float>> lines)
{
    juce::Path p;
    // Each segment becomes a filled bar 0.15 wide, which is fifteen percent of the unit square the
    // glyphs are drawn in.
    for (auto& line : lines)
        p.addLineSegment (line, glyphLineThickness);
    return p;
}

// Two overlapping squares, the back one open where the front one covers it.
juce::Path frameShape()
{
    juce::Path outline;
    outline.startNewSubPath (45.0f, 100.0f);
    outline.lineTo (0.0f, 100.0f);
    outline.lineTo (0.0f, 0.0f);
    outline.lineTo (100.0f, 0.0f);
    outline.lineTo (100.0f, 45.0f);
    outline.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);

    juce::Path stroked;
    // The 30-unit stroke is 30% of a square's 100-unit side. Only the proportions matter, because
    // the button scales the glyph to fit its box.
    juce::PathStrokeType (30.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (stroked, outline, juce::AffineTransform(), 1.0f);
    return stroked;
}
} // namespace

LookAndFeel_Kelm::LookAndFeel_Kelm()
{
    setColour (juce::DocumentWindow::textColourId, juce::Colour (0xff9ea9bd));
    // KelmDocumentWindowButton reads this widget background as its fill colour.
    getCurrentColourScheme().setUIColour (ColourScheme::widgetBackground, juce::Colour (0xff050505));
    setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff1e1e1e));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff64748d));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff1e1e1e));
}

LookAndFeel_Kelm::~LookAndFeel_Kelm() = default;

juce::Button* LookAndFeel_Kelm::createDocumentWindowButton (int buttonType)
{
    switch (buttonType)
    {
        case juce::DocumentWindow::minimiseButton:
        {
            auto bar = linesPath ({ { 0.0f, 0.5f, 1.0f, 0.5f } });
            return new KelmDocumentWindowButton ("minimise", glyphColour, bar, bar);
        }
        case juce::DocumentWindow::maximiseButton:
        {
            auto plus = linesPath ({ { 0.5f, 0.0f, 0.5f, 1.0f }, { 0.0f, 0.5f, 1.0f, 0.5f } });
            // The maximise button shows a plus while its toggle state is off and the two
            // overlapping squares while it is on.
            return new KelmDocumentWindowButton ("maximise", glyphColour, plus, frameShape());
        }
        case juce::DocumentWindow::closeButton:
        {
            auto cross = linesPath ({ { 0.0f, 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 1.0f } });
            return new KelmDocumentWindowButton ("close", glyphColour, cross, cross);
        }
        default:
            // Any other button type gets no button.
            return nullptr;
    }
}
