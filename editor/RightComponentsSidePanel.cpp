/*
 * Lays out the column at the window's right edge: the effect label on top and the thumbnail list
 * filling the height below it, both placed from the right edge so they stay there however wide the
 * panel grows.
 */
#include "RightComponentsSidePanel.h"
#include "EffectLabelText.h"
#include "../effects/Effects.h"

RightComponentsSidePanel::RightComponentsSidePanel()
{
    // Published so the list can rewrite the label whenever its selection changes.
    effectLabel = &effectNumberLabel;
    addAndMakeVisible (thumbnailList);
    addAndMakeVisible (effectNumberLabel);
    effectNumberLabel.setText (effectLabelText(), juce::dontSendNotification);
    effectNumberLabel.setColour (juce::Label::textColourId, juce::Colour (0xff9ea9bd));
}

RightComponentsSidePanel::~RightComponentsSidePanel() = default;

void RightComponentsSidePanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff1e1e1e));
    g.fillAll();
}

void RightComponentsSidePanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    effectNumberLabel.setBounds (w - 172, 0, 180, 30);
    thumbnailList.setBounds (w - 180, 30, 180, h - 30);
}
