#pragma once
// The editor's one top-level window. Its constructor builds and shows the whole editor.

#include "LookAndFeel_Kelm.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);
    ~MainWindow() override;

    // Asks the application to quit; the window keeps its look until it is deleted.
    void closeButtonPressed() override;

    // The window's initial bounds for a user area of the given size (at least 1000 x 700).
    static juce::Rectangle<int> initialBoundsFor (int userAreaWidth, int userAreaHeight);

    // The initial bounds on a screen whose user area (in desktop coordinates) is `userArea`:
    // initialBoundsFor its size where those lie inside it, otherwise moved, and shrunk where they
    // are larger, to lie inside it.
    static juce::Rectangle<int> initialBoundsWithin (juce::Rectangle<int> userArea);

    LookAndFeel_Kelm windowLookAndFeel;
};
