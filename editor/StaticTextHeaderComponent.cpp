/*
 * Draws a fixed header text in a 150 by 40 box starting at x 30.
 */
#include "StaticTextHeaderComponent.h"

StaticTextHeaderComponent::StaticTextHeaderComponent (const juce::String& headerText)
    : text (headerText)
{
}

void StaticTextHeaderComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff64748d));
    g.drawText (text, juce::Rectangle<int> (30, 0, 150, 40), juce::Justification::centredLeft, true);
}
