#pragma once
// The window content: the left panel, the right panel with the effect list, and the picture
// views (one main view, or the source and result side by side in compare mode).

#include "LeftComponentsSidePanel.h"
#include "RightComponentsSidePanel.h"
#include "ZoomedImageComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent : public juce::Component
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void showSingleView();   // main view shown, compare views hidden
    void showCompareViews(); // compare views shown, main view hidden

    LeftComponentsSidePanel leftPanel;
    RightComponentsSidePanel rightPanel;
    ZoomedImageComponent mainViewComponent;
    ZoomedImageComponent compareLeftComponent;
    ZoomedImageComponent compareRightComponent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
