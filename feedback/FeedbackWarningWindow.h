#pragma once
// A modal warning over the feedback dialog, closed with its one "OK" button.

#include <juce_gui_basics/juce_gui_basics.h>

// Shows the warning and returns once it has been closed.
void showWarning (const juce::String& title, const juce::String& message);
