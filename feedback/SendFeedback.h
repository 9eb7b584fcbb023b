#pragma once
// What the feedback dialog's Send button does.

#include "FeedbackDialogComponent.h"

#include <functional>

using FeedbackWarningFunction = std::function<void (const juce::String& title, const juce::String& message)>;

// Where a Send goes and how it reports problems.
struct FeedbackRoute
{
    juce::String endpoint;              // the service's feedback address
    juce::Component* screenshotSource;  // the window whose picture may go along, or nullptr
    FeedbackWarningFunction warn;       // shows a warning and returns once it is closed
};

// Checks the fields (warning about the first that fails), then posts the feedback. Only a
// successful post ends the dialog (the alert window two parents up) with 1; a failed one warns
// and leaves the dialog open with everything as typed.
void sendFeedbackBy (FeedbackDialogComponent::ButtonArea& buttonArea, const FeedbackRoute& route);

// Send with the built-in endpoint, the main window's picture and modal warnings.
void sendFeedback (FeedbackDialogComponent::ButtonArea& buttonArea);
