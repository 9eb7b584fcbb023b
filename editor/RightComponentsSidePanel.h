#pragma once
// The column at the window's right edge: the "Effect: N / 20" label above the effect list.

#include "ThumbnailListComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>

class RightComponentsSidePanel : public juce::Component
{
public:
    RightComponentsSidePanel();
    ~RightComponentsSidePanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label effectNumberLabel { juce::String(), juce::String() };
    ThumbnailListComponent thumbnailList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightComponentsSidePanel)
};
