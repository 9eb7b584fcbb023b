/*
 * Draws the embedded logo outline, parsed once in the constructor, centred and scaled to fit the
 * component with 35 pixels trimmed from each side.
 */
#include "KelmLogoComponent.h"
#include "../resources/EmbeddedResources.h"

KelmLogoComponent::KelmLogoComponent()
{
    logoPath.loadPathFromData (logoPathData, logoPathDataSize);
}

void KelmLogoComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffa0abbf));
    const auto destination = getLocalBounds().withTrimmedLeft (35).withTrimmedRight (35).toFloat();
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit (logoPath.getBounds(), destination);
    g.fillPath (logoPath, transform);
}
