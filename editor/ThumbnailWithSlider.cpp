#include "ThumbnailWithSlider.h"
#include "ResultViews.h"
#include "MemoryShortage.h"
#include "ThumbnailListComponent.h"
#include "../effects/Effects.h"

ThumbnailWithSlider::ThumbnailWithSlider (float initialValue, FirstValue firstValue)
{
    const juce::Colour textColour (0xff9ea9bd);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setScrollWheelEnabled (false);
    // The framework's slider starts at 0 and notifies only a change, so a first value of 0 never arrives.
    firstValueQueued = firstValue == FirstValue::composed && initialValue != 0.0f;
    slider.setValue (initialValue, firstValueQueued ? juce::sendNotificationAsync : juce::dontSendNotification);
    slider.setColour (juce::Slider::thumbColourId, textColour);

    percentLabel.setJustificationType (juce::Justification::centred);
    percentLabel.setFont (juce::Font (13.0f, juce::Font::plain));
    percentLabel.setColour (juce::Label::textColourId, textColour);
    showPercentage();

    addAndMakeVisible (slider);
    addAndMakeVisible (percentLabel);

    slider.onDragStart = [this] { knobDragged = true; };
    slider.onDragEnd = [this] { dragEnded(); };
    slider.onValueChange = [this] { onIntensityChanged(); };
}

ThumbnailWithSlider::~ThumbnailWithSlider()
{
    // The framework's slider ends a drag that is still in progress (the knob held while the window
    // closes or the row goes) from its own destructor, after this one: by then the views and this
    // object may be gone, so nothing of this object runs any more. A value that was waiting for the
    // next frame stays waiting, as does a first value that never arrived (the row left the view at
    // once): the slider made when the row comes back composes it, and a new selection drops it.
    slider.onDragStart = nullptr;
    slider.onDragEnd = nullptr;
    slider.onValueChange = nullptr;

    if (firstValueQueued)
        compositionPending = true;
}

void ThumbnailWithSlider::onIntensityChanged()
{
    firstValueQueued = false;
    const double value = slider.getValue();
    intensity = (float) value / 10.0f;
    showPercentage();

    // A drag delivers values far faster than a large picture composes: only the newest one is
    // composed, once per frame, so that the knob and the percentage keep up with the pointer.
    if (knobDragged)
        compositionPending = true;
    else
        composeAndShow();
}

void ThumbnailWithSlider::showPercentage()
{
    const float strength = (float) slider.getValue() / 10.0f;
    percentLabel.setText (juce::String ((int) (strength * 100.0f)) + "%", juce::dontSendNotification);
}

void ThumbnailWithSlider::showStrength (float strength)
{
    intensity = strength;
    slider.setValue (strength * 10.0f, juce::dontSendNotification);
    showPercentage();
}

void ThumbnailWithSlider::composeAndShow()
{
    compositionPending = false;

    // When memory runs out, the last result stays on screen.
    lastComposeRefused = ! composeAndShowResult (intensity);

    if (lastComposeRefused && ! knobDragged)
        refuseForMemory();
}

void ThumbnailWithSlider::refuseForMemory()
{
    lastComposeRefused = false;

    // On the row the result shows, the knob goes back to the strength shown. The first value of a
    // newly chosen row takes the row itself back, which the list does (this slider goes with it).
    if (row == shownRow)
        showStrength (shownIntensity);

    if (auto* list = findParentComponentOfClass<ThumbnailListComponent>())
        list->stepRefusedForMemory();
    else
        tellNotEnoughMemory (MemoryShortageTexts::applyEffectMessage);
}

void ThumbnailWithSlider::composeAtFrame()
{
    // A first value on its way composes when it arrives.
    if (compositionPending && ! firstValueQueued)
    {
        // The knob and the percentage reach the screen before the composition takes its time.
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();

        composeAndShow();
    }

    // On X11 the framework can leave pointer events that it has already read from the server
    // waiting until the window receives something else; a small repaint each frame while the knob
    // is held keeps them coming, so that a pointer that stops still brings the knob to its place.
    if (knobDragged)
        slider.repaint();
}

void ThumbnailWithSlider::dragEnded()
{
    knobDragged = false;

    // A value still waiting, or one that could not get memory during the drag, is tried once more.
    if (compositionPending || lastComposeRefused)
        composeAndShow();
}

void ThumbnailWithSlider::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    slider.setBounds (9, h / 3, juce::jmax (0, w - 18), h / 3);
    percentLabel.setBounds (0, (2 * h) / 3, w, h / 3);
}
