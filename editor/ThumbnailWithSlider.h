#pragma once
// The strength slider that the effect list puts over its selected row: a 0..10 slider and, below
// it, the strength in percent. Each value sets the strength and shows the recomposed result.

#include <juce_gui_basics/juce_gui_basics.h>

class ThumbnailWithSlider : public juce::Component
{
public:
    // What the slider's first value does. The percentage shows it from the start in either case.
    enum class FirstValue
    {
        composed,    // a new selection: the value arrives through the message queue, after the
                     // list's selection handling, and is composed with the new effect picture
        alreadyShown // the slider of the still selected row made again: the result shows it already
    };

    explicit ThumbnailWithSlider (float initialValue, FirstValue firstValue = FirstValue::composed);
    ~ThumbnailWithSlider() override;

    void resized() override;

    // Strength = slider value / 10, shown in the percentage at once. The result is composed at
    // once, or, while the knob is dragged, at the next frame for the newest value. A strength whose
    // result cannot get memory is refused once the knob is let go (or at once without a drag): the
    // slider goes back to the strength on screen, and the list tells the user.
    void onIntensityChanged();

    // Puts the knob and the percentage at `strength` (0..1) and makes it the strength, notifying nothing.
    void showStrength (float strength);

    juce::Slider slider;
    juce::Label percentLabel { "100%", juce::String() };
    int row = -1; // the list row this slider was made for (its value and first value belong to it)

private:
    void showPercentage();
    void composeAndShow();
    void composeAtFrame();
    void dragEnded();
    void refuseForMemory();

    bool knobDragged = false;       // the user holds the knob: values wait for the next frame
    bool lastComposeRefused = false; // the last composition could not get memory (retried when the knob is let go)
    bool firstValueQueued = false;  // the first value is on its way through the message queue
    juce::VBlankAttachment frameHook { this, [this] { composeAtFrame(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailWithSlider)
};
