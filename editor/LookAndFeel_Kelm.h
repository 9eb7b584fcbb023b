#pragma once
// The main window's look-and-feel: JUCE's dark V4 scheme with the program's title bar,
// scroll-bar colours and its own minimise, maximise and close buttons.

#include <juce_gui_basics/juce_gui_basics.h>

class LookAndFeel_Kelm : public juce::LookAndFeel_V4
{
public:
    LookAndFeel_Kelm();
    ~LookAndFeel_Kelm() override;

    // Types 1 (minimise), 2 (maximise) and 4 (close) get a KelmDocumentWindowButton; others none.
    juce::Button* createDocumentWindowButton (int buttonType) override;
};

// A title-bar button that draws a single-colour glyph on the title bar's colour.
class KelmDocumentWindowButton : public juce::Button
{
public:
    KelmDocumentWindowButton (const juce::String& name, juce::Colour colour,
                              const juce::Path& normalShape, const juce::Path& toggledShape);
    ~KelmDocumentWindowButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    juce::Colour colour;       // glyph colour (and highlight fill)
    juce::Path normalShape;    // glyph while the toggle state is off
    juce::Path toggledShape;   // glyph while the toggle state is on
};
