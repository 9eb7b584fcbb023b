#pragma once
// A section header of the left panel (" Image", " View", " Information").

#include <juce_gui_basics/juce_gui_basics.h>

class StaticTextHeaderComponent : public juce::Component
{
public:
    explicit StaticTextHeaderComponent (const juce::String& headerText);
    void paint (juce::Graphics& g) override;

    juce::String text; // the header as drawn, leading space included
};
