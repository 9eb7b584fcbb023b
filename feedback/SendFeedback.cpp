/*
 * Carries out Send: it reads the shared editors, checks the fields, posts them and closes the
 * dialog only on success. The route bundles the endpoint, the screenshot window and the warning
 * function, so each of them can be swapped.
 */
#include "SendFeedback.h"

#include "FeedbackEndpoint.h"
#include "FeedbackFieldChecks.h"
#include "FeedbackUpload.h"
#include "FeedbackWarningWindow.h"
#include "editor/MainWindow.h"
#include "effects/SharedState.h"

namespace
{
FeedbackTexts typedTexts()
{
    // The shared editor pointers are set by the dialog's rows, so this is valid only while the
    // dialog exists; the braces follow FeedbackTexts' order of message, name and e-mail.
    return { feedbackEditor->getText(), nameEditor->getText(), emailEditor->getText() };
}

void endDialog (FeedbackDialogComponent::ButtonArea& buttonArea, int result)
{
    if (auto* dialog = buttonArea.getParentComponent())
        if (auto* alertWindow = dialog->getParentComponent())
            alertWindow->exitModalState (result);
}
}

void sendFeedbackBy (FeedbackDialogComponent::ButtonArea& buttonArea, const FeedbackRoute& route)
{
    const auto texts = typedTexts();

    if (auto problem = firstFieldProblem (texts.email, texts.name, texts.message))
    {
        route.warn (problem->title, problem->message);
        return;
    }

    // The shared flag follows the toggle, so with the toggle off no picture is sent.
    auto* screenshotSource = sendScreenshot ? route.screenshotSource : nullptr;

    // The dialog stays on screen, unresponsive, while the request runs.
    if (! postFeedback (route.endpoint, texts, screenshotSource))
    {
        route.warn (notSentWarning.title, notSentWarning.message);
        return;
    }

    // The 1 becomes runFeedbackDialog's result and means a feedback was sent.
    endDialog (buttonArea, 1);
}

void sendFeedback (FeedbackDialogComponent::ButtonArea& buttonArea)
{
    sendFeedbackBy (buttonArea, { feedbackEndpoint(), mainWindow, showWarning });
}
