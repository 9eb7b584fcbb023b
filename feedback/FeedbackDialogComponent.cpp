/*
 * Builds the dialog body: three text rows, the screenshot toggle with its preview and the button
 * row, stacked by a StretchableLayoutManager whose negative item sizes are proportions of the
 * height. The constructor takes the preview snapshot once, so the preview shows the window as it
 * looked when the dialog opened. The toggle starts on and keeps the shared sendScreenshot flag in
 * step, and SendFeedback reads that flag at Send. Cancel and a successful Send both end the modal
 * loop by walking two parents up, from the button row through the dialog to the alert window.
 */
#include "FeedbackDialogComponent.h"

#include "FeedbackTextArea.h"
#include "SendFeedback.h"
#include "WindowSnapshot.h"
#include "editor/MainWindow.h"
#include "effects/SharedState.h"

namespace
{
const juce::Colour dialogButtonColour { 0xff1e1e1e };
constexpr int buttonWidth = 150;
constexpr int buttonHeight = 30;

// The six rows of the dialog, top to bottom, as proportions of its height.
constexpr double rowShares[] = { -0.05, -0.05, -0.25, -0.05, -0.5, -0.1 };
// A share of -0.5 gives each of the two buttons half of the row's width.
constexpr double buttonShare = -0.5;

// Hands the shared main-window pointer over as a plain Component; it is nullptr while that pointer
// is null.
juce::Component* mainWindowComponent()
{
    return mainWindow;
}
}

//==============================================================================
FeedbackDialogComponent::EmailArea::EmailArea()
{
    // Besides building the row, this stores the editor's address in the shared emailEditor that
    // Send reads.
    setUpFeedbackTextArea (*this, layout, label, editor, emailAreaStyle);
}

FeedbackDialogComponent::EmailArea::~EmailArea() = default;

void FeedbackDialogComponent::EmailArea::resized()
{
    layOutFeedbackTextArea (*this, layout, label, editor);
}

FeedbackDialogComponent::NameArea::NameArea()
{
    // Publishes this editor as the shared nameEditor.
    setUpFeedbackTextArea (*this, layout, label, editor, nameAreaStyle);
}

FeedbackDialogComponent::NameArea::~NameArea() = default;

void FeedbackDialogComponent::NameArea::resized()
{
    layOutFeedbackTextArea (*this, layout, label, editor);
}

FeedbackDialogComponent::FeedbackArea::FeedbackArea()
{
    // Publishes this editor as the shared feedbackEditor and makes it multi-line with a grey hint.
    setUpFeedbackTextArea (*this, layout, label, editor, feedbackAreaStyle);
}

FeedbackDialogComponent::FeedbackArea::~FeedbackArea() = default;

void FeedbackDialogComponent::FeedbackArea::resized()
{
    layOutFeedbackTextArea (*this, layout, label, editor);
}

//==============================================================================
FeedbackDialogComponent::ButtonArea::ButtonArea()
    : sendButton ("Send"), cancelButton ("Cancel")
{
    layout.setItemLayout (0, buttonShare, buttonShare, buttonShare);
    layout.setItemLayout (1, buttonShare, buttonShare, buttonShare);

    addAndMakeVisible (sendButton);
    addAndMakeVisible (cancelButton);

    // Escape presses Cancel, so the dialog ends with 0.
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys(), 0));

    cancelButton.setColour (juce::TextButton::buttonColourId, dialogButtonColour);
    cancelButton.onClick = [this] { onCancelClicked(); };

    sendButton.setColour (juce::TextButton::buttonColourId, dialogButtonColour);
    // The whole Send, including the blocking post, runs inside this click before the dialog can
    // close.
    sendButton.onClick = [this] { sendFeedback (*this); };
}

FeedbackDialogComponent::ButtonArea::~ButtonArea() = default;

void FeedbackDialogComponent::ButtonArea::resized()
{
    juce::Component* halves[] = { &sendButton, &cancelButton };
    // Passing false lays the halves out left to right, and true makes each of them as tall as the
    // row.
    layout.layOutComponents (halves, 2, 0, 0, getWidth(), getHeight(), false, true);

    // Each button is then shrunk to its fixed size, centred in its half.
    for (auto* button : halves)
        button->setBounds (button->getBounds().withSizeKeepingCentre (buttonWidth, buttonHeight));
}

void FeedbackDialogComponent::ButtonArea::onCancelClicked()
{
    // Nothing happens unless the row sits inside the dialog, and the dialog inside the alert
    // window.
    if (auto* dialog = getParentComponent())
        if (auto* alertWindow = dialog->getParentComponent())
            alertWindow->exitModalState (0);
}

//==============================================================================
FeedbackDialogComponent::FeedbackDialogComponent()
    : FeedbackDialogComponent (mainWindowComponent())
{
}

FeedbackDialogComponent::FeedbackDialogComponent (juce::Component* previewSource)
    : sendScreenshotToggle (" Send Screenshot")
{
    // Min, max and preferred are the same share, so each row keeps a fixed part of the height: at
    // 600 pixels the rows are 30, 30, 150, 30, 300 and 60.
    for (int row = 0; row < (int) std::size (rowShares); ++row)
        layout.setItemLayout (row, rowShares[row], rowShares[row], rowShares[row]);

    // With no source the preview stays empty, but its row keeps its space.
    if (previewSource != nullptr)
        screenshotPreview.setImage (snapshotOf (*previewSource));

    // dontSendNotification keeps onSendScreenshotToggled from running here, so the shared flag is
    // set by hand to match.
    sendScreenshotToggle.setToggleState (true, juce::dontSendNotification);
    sendScreenshot = true;
    sendScreenshotToggle.onClick = [this] { onSendScreenshotToggled(); };

    addAndMakeVisible (emailArea);
    addAndMakeVisible (nameArea);
    addAndMakeVisible (feedbackArea);
    addAndMakeVisible (sendScreenshotToggle);
    addAndMakeVisible (screenshotPreview);
    addAndMakeVisible (buttonArea);
}

FeedbackDialogComponent::~FeedbackDialogComponent() = default;

void FeedbackDialogComponent::resized()
{
    juce::Component* rows[] = { &emailArea, &nameArea, &feedbackArea,
                                &sendScreenshotToggle, &screenshotPreview, &buttonArea };
    // The rows are stacked top to bottom, and each one spans the full width.
    layout.layOutComponents (rows, (int) std::size (rows), 0, 0, getWidth(), getHeight(), true, true);
}

void FeedbackDialogComponent::onSendScreenshotToggled()
{
    // Hiding the preview leaves its row blank, because the layout shares are fixed.
    const bool on = sendScreenshotToggle.getToggleState();
    screenshotPreview.setVisible (on);
    sendScreenshot = on;
}
