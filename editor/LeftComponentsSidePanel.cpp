/*
 * Builds the left command column. The four items call the free action functions in ItemActions.h.
 * The two toggles write the shared compareMode and watermarkEnabled flags, then redraw through
 * shared views and callbacks. The fixed layout assumes a 180-pixel-wide column.
 */
#include "LeftComponentsSidePanel.h"
#include "ItemActions.h"
#include "MemoryShortage.h"
#include "ResultViews.h"
#include "ZoomedImageComponent.h"
#include "../effects/Effects.h"
#include "pictures/WithinMemory.h"

namespace
{
const juce::Colour textColour { 0xff9ea9bd };

// Empties the shared crop and shows `image` whole in `view`; when memory for the view's copy runs
// out, the view keeps the picture it had.
void showWhole (ZoomedImageComponent* view, const juce::Image& image)
{
    cropRect = {};
    // The view's last mouse position goes back to the origin along with the shared crop.
    view->lastMouseX = 0;
    view->lastMouseY = 0;
    ranWithinMemory ([view, &image] { view->setFullImage (image); });
}
} // namespace

LeftComponentsSidePanel::LeftComponentsSidePanel()
    : openItem ("  Open", openIconData, openIconDataSize),
      saveItem ("  Save", saveIconData, saveIconDataSize),
      feedbackItem ("  Feedback", feedbackIconData, feedbackIconDataSize),
      aboutItem ("  About", aboutIconData, aboutIconDataSize)
{
    openItem.onClick = openImage;
    saveItem.onClick = saveImage;
    feedbackItem.onClick = showFeedbackDialog;
    aboutItem.onClick = showAboutDialog;

    compareToggle.setColour (juce::ToggleButton::textColourId, textColour);
    // The initial states are set without notification, so neither handler runs while the panel is
    // built: Compare starts off and Watermark starts on.
    compareToggle.setToggleState (false, juce::dontSendNotification);
    compareToggle.onClick = [this] { onCompareToggled(); };

    watermarkToggle.setColour (juce::ToggleButton::textColourId, textColour);
    watermarkToggle.setToggleState (true, juce::dontSendNotification);
    watermarkToggle.onClick = [this] { onWatermarkToggled(); };

    for (auto* child : std::initializer_list<juce::Component*> { &logo, &imageHeader, &openItem, &saveItem,
                                                                 &viewHeader, &compareToggle, &watermarkToggle,
                                                                 &informationHeader, &feedbackItem, &aboutItem })
        addAndMakeVisible (child);
}

void LeftComponentsSidePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
}

void LeftComponentsSidePanel::resized()
{
    logo.setBounds (0, 20, 180, 100);
    imageHeader.setBounds (0, 130, 180, 40);
    openItem.setBounds (0, 170, 180, 35);
    saveItem.setBounds (0, 205, 180, 35);
    // Each header sits 40 pixels below the end of the previous group; for example, viewHeader is
    // at 280 because saveItem ends at 240.
    viewHeader.setBounds (0, 280, 180, 40);
    compareToggle.setBounds (30, 320, 180, 35);
    watermarkToggle.setBounds (30, 355, 180, 35);
    informationHeader.setBounds (0, 430, 180, 40);
    feedbackItem.setBounds (0, 470, 180, 35);
    aboutItem.setBounds (0, 505, 180, 35);
}

void LeftComponentsSidePanel::onCompareToggled()
{
    const bool on = compareToggle.getToggleState();
    // The shared flag changes before either view-switching callback runs.
    compareMode = on;

    if (on)
        onShowCompareViews();
    else
        onShowSingleView();

    // All three views restart showing their whole picture, whichever ones are visible: the main
    // and right views show the result, and the left view shows the source.
    showWhole (mainView, resultImage);
    showWhole (compareLeftView, sourceImage);
    showWhole (compareRightView, resultImage);
}

void LeftComponentsSidePanel::onWatermarkToggled()
{
    watermarkEnabled = watermarkToggle.getToggleState();

    // When memory runs out, the last result stays on screen, and so does the toggle that describes it.
    if (! composeAndShowResult (intensity))
    {
        // The flag and the toggle are reverted together; dontSendNotification stops the revert
        // from calling this handler again.
        watermarkEnabled = ! watermarkEnabled;
        watermarkToggle.setToggleState (watermarkEnabled, juce::dontSendNotification);
        tellNotEnoughMemory (MemoryShortageTexts::watermarkMessage);
    }
}
