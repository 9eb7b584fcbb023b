#pragma once
// Pictures of a window for the feedback: the whole component at scale 1, as it looks right now.

#include <juce_gui_basics/juce_gui_basics.h>

juce::Image snapshotOf (juce::Component& window);

// The snapshot encoded as JPEG at the codec's default quality; empty when there is no picture
// (a window of zero width or height).
juce::MemoryBlock snapshotJpegOf (juce::Component& window);
