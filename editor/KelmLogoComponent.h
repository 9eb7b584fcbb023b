#pragma once
// The maker's logo at the top of the left panel, drawn from the embedded logo path data.

#include <juce_gui_basics/juce_gui_basics.h>

class KelmLogoComponent : public juce::Component
{
public:
    KelmLogoComponent();
    void paint (juce::Graphics& g) override;

    juce::Path logoPath; // the logo outline
};
