#include "MemoryShortage.h"

#include <new>

void tellNotEnoughMemory (const juce::String& message)
{
    // With memory this short even the box may not be had; the step has been undone either way.
    try
    {
        juce::AlertWindow::showMessageBox (juce::AlertWindow::NoIcon, MemoryShortageTexts::title, message);
    }
    catch (const std::bad_alloc&)
    {
    }
}
