/*
 * The total of 20 is a fixed literal rather than computed.
 */
#include "EffectLabelText.h"
#include "../effects/Effects.h"

juce::String effectLabelText()
{
    return "Effect: " + juce::String (displayedEffectNumber) + " / " + "20";
}
