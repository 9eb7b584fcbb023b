#include "TextShapeComponent.h"

TextShapeComponent::TextShapeComponent (const juce::String& itemText, const void* iconPathData,
                                        std::size_t iconPathDataSize)
    : text (itemText)
{
    shape.loadPathFromData (iconPathData, iconPathDataSize);
}

void TextShapeComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void TextShapeComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void TextShapeComponent::mouseUp (const juce::MouseEvent& e)
{
    hovered = false;
    repaint();

    if (isClick (e) && onClick)
        onClick();
}

bool TextShapeComponent::isClick (const juce::MouseEvent& e) const
{
    // A mouse-up carries the button that was released. The item receives it wherever the press
    // ends, so a press dragged off the item (the way to change one's mind) is no click.
    return e.mods.isLeftButtonDown() && getLocalBounds().contains (e.getPosition());
}

void TextShapeComponent::paint (juce::Graphics& g)
{
    g.setColour (hovered ? juce::Colours::white : juce::Colour (0xff9ea9bd));

    const auto iconBox = juce::Rectangle<float> (35.0f, 5.0f, 25.0f, 25.0f);
    g.fillPath (shape, juce::RectanglePlacement (juce::RectanglePlacement::centred)
                           .getTransformToFit (shape.getBounds(), iconBox));

    g.drawText (text, juce::Rectangle<int> (65, 0, 145, 35), juce::Justification::centredLeft, true);
}
