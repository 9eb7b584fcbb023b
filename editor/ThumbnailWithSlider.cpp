#include "ThumbnailWithSlider.h"
#include "ZoomedImageComponent.h"
#include "../effects/Effects.h"

ThumbnailWithSlider::ThumbnailWithSlider (float initialValue)
{
    const juce::Colour textColour (0xff9ea9bd);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setScrollWheelEnabled (false);
    slider.setValue (initialValue, juce::sendNotificationAsync);
    slider.setColour (juce::Slider::thumbColourId, textColour);

    percentLabel.setJustificationType (juce::Justification::centred);
    percentLabel.setFont (juce::Font (13.0f, juce::Font::plain));
    percentLabel.setColour (juce::Label::textColourId, textColour);

    addAndMakeVisible (slider);
    addAndMakeVisible (percentLabel);

    slider.onValueChange = [this] { onIntensityChanged(); };
}

ThumbnailWithSlider::~ThumbnailWithSlider() = default;

void ThumbnailWithSlider::onIntensityChanged()
{
    const double value = slider.getValue();
    intensity = (float) value / 10.0f;
    percentLabel.setText (juce::String ((int) (intensity * 100.0f)) + "%", juce::dontSendNotification);
    composeResult (intensity);
    mainView->setFullImage (resultImage);
    compareRightView->setFullImage (resultImage);
}

void ThumbnailWithSlider::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    slider.setBounds (9, h / 3, juce::jmax (0, w - 18), h / 3);
    percentLabel.setBounds (0, (2 * h) / 3, w, h / 3);
}
