// Test entry point: brings up JUCE's GUI subsystem (message manager, desktop) once for the whole
// test binary, so tests can build components, decode images and run the message loop.
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
