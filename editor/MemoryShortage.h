#pragma once
// Telling the user that a step could not get the memory it needed. The step itself has already
// left everything as it was (the picture on screen, and the controls that describe it).

#include <juce_gui_basics/juce_gui_basics.h>

namespace MemoryShortageTexts
{
inline const juce::String title { "Not Enough Memory" };
inline const juce::String applyEffectMessage { "There is not enough memory to apply this effect." };
inline const juce::String watermarkMessage { "There is not enough memory to switch the watermark." };
} // namespace MemoryShortageTexts

// A modal box under the title above with `message` and an "OK" button; returns once it is closed.
void tellNotEnoughMemory (const juce::String& message);
