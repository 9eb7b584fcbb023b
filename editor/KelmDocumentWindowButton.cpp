#include "LookAndFeel_Kelm.h"

KelmDocumentWindowButton::KelmDocumentWindowButton (const juce::String& name, juce::Colour c,
                                                    const juce::Path& normal, const juce::Path& toggled)
    : juce::Button (name), colour (c), normalShape (normal), toggledShape (toggled)
{
}

KelmDocumentWindowButton::~KelmDocumentWindowButton() = default;

void KelmDocumentWindowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                            bool shouldDrawButtonAsDown)
{
    // The fill is the enclosing window's V4 widget background; it falls back to grey when there is
    // no such window or the window uses another look-and-feel.
    auto background = juce::Colours::grey;

    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&window->getLookAndFeel()))
            background = v4->getCurrentColourScheme().getUIColour (
                juce::LookAndFeel_V4::ColourScheme::widgetBackground);

    g.fillAll (background);

    g.setColour ((! isEnabled() || shouldDrawButtonAsDown) ? colour.withAlpha (0.6f) : colour);

    // When highlighted, the glyph colour fills the whole button and the glyph is drawn in the
    // background colour, so the two colours swap.
    if (shouldDrawButtonAsHighlighted)
    {
        g.fillAll();
        g.setColour (background);
    }

    const auto& shape = getToggleState() ? toggledShape : normalShape;

    const auto h = getHeight();
    // The glyph box is a centred square as tall as the button, inset by 30% of the height on each
    // side. For example, a 40 × 30 button gives a 12 × 12 box at (14, 9).
    const auto box = juce::Rectangle<int> ((getWidth() - h) / 2, 0, h, h).toFloat().reduced ((float) h * 0.3f);

    g.fillPath (shape, shape.getTransformToScaleToFit (box, true));
}
