#pragma once
// The editor's one top-level window. Its constructor builds and shows the whole editor.

#include "LookAndFeel_Kelm.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);
    ~MainWindow() override;

    // Clears the look-and-feel, then asks the application to quit.
    void closeButtonPressed() override;

    // The window's initial bounds for a user area of the given size (at least 1000 x 700).
    static juce::Rectangle<int> initialBoundsFor (int userAreaWidth, int userAreaHeight);

    LookAndFeel_Kelm windowLookAndFeel;
};
