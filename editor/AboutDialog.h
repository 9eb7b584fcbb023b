#pragma once
// The About box: the program's fixed About text in a read-only, scrollable text box above an "OK"
// button, shown in a modal alert window titled "About".

#include <juce_gui_basics/juce_gui_basics.h>

class AboutComponent : public juce::Component
{
public:
    AboutComponent();
    ~AboutComponent() override = default;

    void resized() override;

    juce::TextEditor textBox;
    juce::TextButton okButton { "OK" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};

// Builds the alert window with an AboutComponent in it, runs it modally and returns the value the
// modal loop ended with (0 when "OK" closed it). showAboutDialog (ItemActions.h) runs this.
int runAboutDialog();
