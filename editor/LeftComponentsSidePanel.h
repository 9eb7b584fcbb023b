#pragma once
// The command column at the window's left edge: the logo, the Image items (Open, Save), the View
// toggles (Compare, Watermark) and the Information items (Feedback, About).

#include "KelmLogoComponent.h"
#include "StaticTextHeaderComponent.h"
#include "TextShapeComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>

class LeftComponentsSidePanel : public juce::Component
{
public:
    LeftComponentsSidePanel();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Compare toggle: shows the two compare views (or the main view again), each picture whole.
    void onCompareToggled();
    // Watermark toggle: composes the result again with or without the watermark and shows it.
    void onWatermarkToggled();

    KelmLogoComponent logo;
    StaticTextHeaderComponent imageHeader { " Image" };
    TextShapeComponent openItem;
    TextShapeComponent saveItem;
    StaticTextHeaderComponent viewHeader { " View" };
    juce::ToggleButton compareToggle { " Compare" };
    juce::ToggleButton watermarkToggle { " Watermark" };
    StaticTextHeaderComponent informationHeader { " Information" };
    TextShapeComponent feedbackItem;
    TextShapeComponent aboutItem;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftComponentsSidePanel)
};
