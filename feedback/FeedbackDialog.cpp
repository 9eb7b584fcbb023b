/*
 * Builds the feedback dialog inside a dark modal alert window and runs it until it ends;
 * showFeedbackDialog runs it and drops the result.
 */
#include "FeedbackDialog.h"

#include "FeedbackDialogComponent.h"
#include "editor/ItemActions.h"

namespace
{
constexpr int dialogHeight = 600;
}

int runFeedbackDialog()
{
    juce::AlertWindow alertWindow ("Please Send the feedback.",
                                   "Your feedback will help us improve our software.",
                                   juce::AlertWindow::QuestionIcon, nullptr);
    // The alert window only holds a pointer to this body, so it must stay alive for the whole
    // modal loop.
    FeedbackDialogComponent dialog;

    // Sized before it is added: the alert window fits itself around its custom components.
    dialog.setSize (alertWindow.getWidth(), dialogHeight);
    alertWindow.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff1e1e1e));
    alertWindow.addCustomComponent (&dialog);

    // Blocks here until Cancel gives 0 or a successful Send gives 1.
    return alertWindow.runModalLoop();
}

void showFeedbackDialog()
{
    runFeedbackDialog();
}
