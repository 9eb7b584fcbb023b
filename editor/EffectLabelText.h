#pragma once
#include <juce_core/juce_core.h>

// "Effect: N / 20" with N = displayedEffectNumber.
juce::String effectLabelText();
