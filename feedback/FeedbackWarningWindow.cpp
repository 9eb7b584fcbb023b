/*
 * Shows a modal info alert in the dialog's dark colour, with a single OK button, and waits until
 * it is closed.
 */
#include "FeedbackWarningWindow.h"

void showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow warning (title, message, juce::AlertWindow::InfoIcon, nullptr);
    warning.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff1e1e1e));
    warning.addButton ("OK", 0, juce::KeyPress(), juce::KeyPress());
    warning.runModalLoop();
}
