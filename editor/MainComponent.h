#pragma once
// The window content: the left panel, the right panel with the effect list, and the picture
// views (one main view, or the source and result side by side in compare mode).

#include "LeftComponentsSidePanel.h"
#include "RightComponentsSidePanel.h"
#include "ZoomedImageComponent.h"
#include "pictures/WorkerThreads.h"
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

private:
    // Declared before the panels, which make the first pictures: every worker thread of the picture
    // work is running before any of it is done (pictures/WorkerThreads.h).
    struct WorkerThreadsStarted
    {
        WorkerThreadsStarted() { startEveryWorkerThread(); }
    } workerThreadsStarted;

public:
    LeftComponentsSidePanel leftPanel;
    RightComponentsSidePanel rightPanel;
    ZoomedImageComponent mainViewComponent;
    ZoomedImageComponent compareLeftComponent;
    ZoomedImageComponent compareRightComponent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
