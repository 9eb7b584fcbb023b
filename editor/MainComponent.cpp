/*
 * Owns the three picture views and the two side panels. It publishes the views through the shared
 * pointers and the single/compare switches through shared callbacks, then lays everything out
 * around a centre area.
 */
#include "MainComponent.h"
#include "../effects/Effects.h"

MainComponent::MainComponent()
{
    mainViewComponent.setFullImage (sourceImage);

    mainView = &mainViewComponent;
    compareLeftView = &compareLeftComponent;
    compareRightView = &compareRightComponent;

    compareLeftComponent.setFullImage (sourceImage);
    // The result starts as a separate copy of the source, so the two pictures do not share pixels.
    resultImage = sourceImage.createCopy();
    compareRightComponent.setFullImage (resultImage);

    onShowSingleView = std::bind (&MainComponent::showSingleView, this);
    onShowCompareViews = std::bind (&MainComponent::showCompareViews, this);

    addAndMakeVisible (mainViewComponent);
    addAndMakeVisible (leftPanel);
    addAndMakeVisible (rightPanel);
    // The compare views are added hidden until showCompareViews makes them visible.
    addChildComponent (compareLeftComponent);
    addChildComponent (compareRightComponent);
}

MainComponent::~MainComponent() = default;

void MainComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff282828));
    g.fillAll();
}

void MainComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The side panels are 180 pixels wide with 5-pixel gaps. For w = 1000 the centre area is 630
    // wide and half is 315, so the compare views are 314 wide at x = 185 and x = 501, two pixels
    // apart.
    const int half = (w - 370) / 2;

    leftPanel.setBounds (0, 0, 180, h);
    rightPanel.setBounds (w - 180, 0, 180, h);
    mainViewComponent.setBounds (185, 0, w - 370, h);
    compareLeftComponent.setBounds (185, 0, half - 1, h);
    compareRightComponent.setBounds (half + 186, 0, half - 1, h);
}

void MainComponent::showSingleView()
{
    mainViewComponent.setVisible (true);
    compareLeftComponent.setVisible (false);
    compareRightComponent.setVisible (false);
}

void MainComponent::showCompareViews()
{
    mainViewComponent.setVisible (false);
    compareLeftComponent.setVisible (true);
    compareRightComponent.setVisible (true);
}
