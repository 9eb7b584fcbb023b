// The feedback dialog: its rows and their layout, the screenshot toggle, and how an opening runs
// and ends (Cancel, Escape, warnings, a sent feedback).
#include "DialogProbe.h"
#include "LocalHttpServer.h"
#include "ModalScript.h"
#include "TestFeedbackEndpoint.h"

#include "effects/SharedState.h"
#include "feedback/FeedbackDialog.h"

#include <gtest/gtest.h>

namespace
{
// The dark panel colour expected on both buttons and on the warning windows' background.
const juce::Colour panelColour { 0xff1e1e1e };

struct Box
{
    int x, y, w, h;
};

// Compares the whole rectangle, so a wrong origin fails as surely as a wrong size.
void expectBounds (const juce::Component& c, Box b, const char* what)
{
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (b.x, b.y, b.w, b.h)) << what;
}

// The six row heights add up to 30 + 30 + 150 + 30 + 300 + 60 = 600, the whole dialog, each row
// spanning the full 460 width.
TEST (FeedbackDialogLayout, At600PixelsHighTheRowsAre30_30_150_30_300_60)
{
    FeedbackDialogComponent dialog (nullptr);
    dialog.setSize (460, 600);

    const struct { const juce::Component& row; Box bounds; const char* what; } rows[] = {
        { dialog.emailArea, { 0, 0, 460, 30 }, "e-mail row" },
        { dialog.nameArea, { 0, 30, 460, 30 }, "name row" },
        { dialog.feedbackArea, { 0, 60, 460, 150 }, "message row" },
        { dialog.sendScreenshotToggle, { 0, 210, 460, 30 }, "toggle row" },
        { dialog.screenshotPreview, { 0, 240, 460, 300 }, "preview row" },
        { dialog.buttonArea, { 0, 540, 460, 60 }, "button row" },
    };

    for (const auto& r : rows)
        expectBounds (r.row, r.bounds, r.what);
}

// Worked numbers: label 460 / 10 = 46 wide; editor at 46 + 2 = 48, 460 - 46 - 4 = 410 wide, 30 - 4
// = 26 high; each button half is 230, so Send sits at (230 - 150) / 2 = 40, Cancel at 230 + 40 =
// 270, and both at y (60 - 30) / 2 = 15.
TEST (FeedbackDialogLayout, At460PixelsWideLabelsTakeATenthEditorsTheRestInsetBy2AndButtonsSitCentredInTheirHalves)
{
    FeedbackDialogComponent dialog (nullptr);
    dialog.setSize (460, 600);

    const struct { const juce::Component& c; Box bounds; const char* what; } cells[] = {
        { dialog.emailArea.label, { 0, 0, 46, 30 }, "e-mail label" },
        { dialog.emailArea.editor, { 48, 2, 410, 26 }, "e-mail editor" },
        { dialog.nameArea.label, { 0, 0, 46, 30 }, "name label" },
        { dialog.nameArea.editor, { 48, 2, 410, 26 }, "name editor" },
        { dialog.feedbackArea.label, { 0, 0, 46, 150 }, "message label" },
        { dialog.feedbackArea.editor, { 48, 2, 410, 146 }, "message editor" },
        { dialog.buttonArea.sendButton, { 40, 15, 150, 30 }, "Send" },
        { dialog.buttonArea.cancelButton, { 270, 15, 150, 30 }, "Cancel" },
    };

    for (const auto& cell : cells)
        expectBounds (cell.c, cell.bounds, cell.what);
}

TEST (FeedbackDialogLayout, ButtonsKeepTheirSizeInHalvesNarrowerThan150)
{
    FeedbackDialogComponent dialog (nullptr);
    dialog.setSize (202, 600);

    // Halves of 101: (101 - 150) / 2 truncates toward zero to -24.
    expectBounds (dialog.buttonArea.sendButton, { -24, 15, 150, 30 }, "Send");
    // Cancel's half starts at 101, so its x is 101 - 24 = 77.
    expectBounds (dialog.buttonArea.cancelButton, { 101 - 24, 15, 150, 30 }, "Cancel");
}

TEST (FeedbackDialogContent, RowsCarryTheirNamesTextsAndColours)
{
    FeedbackDialogComponent dialog (nullptr);

    EXPECT_TRUE (dialog.getName().isEmpty()) << "no caption above the dialog";
    EXPECT_EQ (dialog.sendScreenshotToggle.getButtonText(), " Send Screenshot");
    EXPECT_TRUE (dialog.screenshotPreview.getName().isEmpty());

    const struct
    {
        juce::Label& label;
        juce::TextEditor& editor;
        // The global editor pointer the dialog publishes for this row.
        juce::TextEditor* published;
        const char* labelName;
        const char* labelText;
        bool multiLine;
        const char* hint;
    } areas[] = {
        { dialog.emailArea.label, dialog.emailArea.editor, emailEditor, "Email", "Email: ", false, "" },
        { dialog.nameArea.label, dialog.nameArea.editor, nameEditor, "Name", "Name: ", false, "" },
        { dialog.feedbackArea.label, dialog.feedbackArea.editor, feedbackEditor, "Feedback", "", true,
          "Please input your feedbacks here." },
    };

    for (const auto& a : areas)
    {
        SCOPED_TRACE (a.labelName);
        EXPECT_EQ (a.label.getName(), a.labelName);
        EXPECT_EQ (a.label.getText(), a.labelText);
        EXPECT_EQ (a.label.getJustificationType(), juce::Justification (juce::Justification::centred));
        // The globals must point at this dialog's own editors, not at some earlier dialog's.
        EXPECT_EQ (a.published, &a.editor) << "the shared pointer holds this dialog's editor";
        EXPECT_TRUE (a.editor.getName().isEmpty());
        EXPECT_EQ (a.editor.getPasswordCharacter(), 0u);
        EXPECT_EQ (a.editor.isMultiLine(), a.multiLine);
        EXPECT_EQ (a.editor.getReturnKeyStartsNewLine(), a.multiLine);
        EXPECT_EQ (a.editor.getTextToShowWhenEmpty(), a.hint);
        EXPECT_EQ (a.editor.findColour (juce::TextEditor::backgroundColourId), juce::Colours::white);
        EXPECT_EQ (a.editor.findColour (juce::TextEditor::textColourId), juce::Colours::black);
        EXPECT_TRUE (a.editor.getText().isEmpty());

        // Word wrap: in a narrow field a long line of words takes several lines only when multi-line.
        a.editor.setSize (100, 146);
        a.editor.setText ("several short words that cannot fit on one narrow line", false);
        // In a 100-pixel-wide field the sentence wraps to more than two lines only when word wrap
        // is on, which is expected of the multi-line message field alone.
        EXPECT_EQ (a.editor.getTextHeight() > 2 * (int) a.editor.getFont().getHeight(), a.multiLine);
        // Clearing restores the empty text the dialog started with.
        a.editor.clear();
    }

    const struct { juce::TextButton& button; const char* text; } buttons[] = {
        { dialog.buttonArea.sendButton, "Send" },
        { dialog.buttonArea.cancelButton, "Cancel" },
    };

    for (const auto& b : buttons)
    {
        EXPECT_EQ (b.button.getName(), b.text);
        EXPECT_EQ (b.button.getButtonText(), b.text);
        EXPECT_EQ (b.button.findColour (juce::TextButton::buttonColourId), panelColour) << b.text;
    }

    // A bare Escape with no modifiers; it must be Cancel's shortcut and not Send's.
    const juce::KeyPress escape (juce::KeyPress::escapeKey, juce::ModifierKeys(), 0);
    EXPECT_TRUE (dialog.buttonArea.cancelButton.isRegisteredForShortcut (escape));
    EXPECT_FALSE (dialog.buttonArea.sendButton.isRegisteredForShortcut (escape));
}

// Stands in for the main window: a component filled with one colour.
struct PaintedWindow : juce::Component
{
    // A flat colour, so the captured preview is easy to tell from an empty image.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkorange); }
};

TEST (FeedbackDialogToggle, HidesAndShowsTheSamePreviewWithoutMovingAnyRow)
{
    PaintedWindow window;
    window.setSize (320, 180);
    // Cleared first, so the later checks prove that building the dialog itself ticks the toggle
    // and sets the flag.
    sendScreenshot = false; // whatever an earlier dialog left

    FeedbackDialogComponent dialog (&window);
    dialog.setSize (460, 600);

    ASSERT_TRUE (dialog.sendScreenshotToggle.getToggleState());
    ASSERT_TRUE (sendScreenshot);
    ASSERT_TRUE (dialog.screenshotPreview.isVisible());
    // Kept to show that later toggling reuses this capture rather than taking a new one.
    const auto snapshot = dialog.screenshotPreview.getImage();
    ASSERT_EQ (snapshot.getBounds(), window.getLocalBounds()) << "the preview shows the whole window";

    juce::Array<juce::Rectangle<int>> rowsBefore;
    for (auto* row : dialog.getChildren())
        rowsBefore.add (row->getBounds());

    // Off, on, off: the preview must disappear, come back and disappear again.
    const struct { bool toggleOn; } clicks[] = { { false }, { true }, { false } };

    for (const auto& click : clicks)
    {
        dialog.sendScreenshotToggle.triggerClick();
        // triggerClick acts asynchronously, so the message loop runs until the shared flag follows
        // the click.
        ASSERT_TRUE (pumpUntil ([&] { return sendScreenshot == click.toggleOn; }));
        EXPECT_EQ (dialog.sendScreenshotToggle.getToggleState(), click.toggleOn);
        EXPECT_EQ (dialog.screenshotPreview.isVisible(), click.toggleOn);
        // juce::Image equality compares the shared pixel data, so this passes only if it is the
        // same capture.
        EXPECT_TRUE (dialog.screenshotPreview.getImage() == snapshot) << "the same snapshot, not a new one";

        juce::Array<juce::Rectangle<int>> rowsNow;
        for (auto* row : dialog.getChildren())
            rowsNow.add (row->getBounds());
        // Hiding or showing the preview must leave every row's bounds unchanged.
        EXPECT_EQ (rowsNow, rowsBefore);
    }
}

// Runs whole openings of the dialog as the Feedback item does, posting to a local server.
class FeedbackDialogRun : public ::testing::Test
{
protected:
    void useServer (LocalHttpServer& server)
    {
        // Points the feedback post at the local server, so every request a run sends can be
        // counted.
        testFeedbackEndpoint = server.urlFor ("/api/2/apps/00112233445566778899aabbccddeeff/feedback");
    }

    // Sets the endpoint back to a fixed local address on port 1, so a later test that starts no
    // server does not post to this one's.
    void TearDown() override { testFeedbackEndpoint = "http://127.0.0.1:1/api/2/apps/unset/feedback"; }

    // The step returns false while no feedback dialog is the front modal window, and true once it
    // has typed the e-mail, name and message.
    static ModalScript::Step typeValidTexts()
    {
        return [] {
            auto* dialog = frontFeedbackDialog();
            if (dialog != nullptr)
                typeInto (*dialog, "ann@example.com", "Ann", "It works.");
            return dialog != nullptr;
        };
    }

    static ModalScript::Step clickInDialog (const juce::String& buttonName)
    {
        return [buttonName] {
            auto* dialog = frontFeedbackDialog();
            if (dialog == nullptr)
                return false;
            // Buttons are found by their component name, which the content check shows is the same
            // as their text.
            findNamed<juce::Button> (*dialog, buttonName)->triggerClick();
            return true;
        };
    }

    // Waits for the warning with this title over the dialog, checks it, then presses its "OK".
    static ModalScript::Step dismissWarning (const juce::String& title, juce::String& seenText)
    {
        // seenText is captured by reference, so the string must outlive the script that runs this
        // step.
        return [title, &seenText] {
            auto* warning = frontAlertWindow();
            // Returns false until a warning with exactly this title is the front modal window.
            if (warning == nullptr || warning->getName() != title)
                return false;
            seenText = warning->getDescription();
            EXPECT_EQ (warning->findColour (juce::AlertWindow::backgroundColourId), panelColour);
            EXPECT_EQ (warning->getNumButtons(), 1);
            // The warning has a single button, checked just above, and the step presses it by its
            // name "OK".
            findNamed<juce::Button> (*warning, "OK")->triggerClick();
            return true;
        };
    }
};

// Escape reaches Cancel through its shortcut only with a real key held and released, which the
// end-to-end test does; here Cancel is clicked.
TEST_F (FeedbackDialogRun, CancelEndsWithZeroAndSendsNothing)
{
    LocalHttpServer server (LocalHttpServer::Answer::created);
    useServer (server);

    ModalScript script ({ typeValidTexts(), clickInDialog ("Cancel") });
    // Cancel ends the modal run with 0.
    EXPECT_EQ (runFeedbackDialog(), 0);
    EXPECT_TRUE (script.completed());

    // A Send would have posted inside the modal loop, before it returned.
    EXPECT_TRUE (server.requests().empty());
}

// The first opening unticks the screenshot and cancels; the second must still start with empty
// fields, the toggle ticked and the preview showing.
TEST_F (FeedbackDialogRun, EveryOpeningStartsWithEmptyFieldsAndTheScreenshotChosen)
{
    struct Seen
    {
        juce::StringArray texts;
        bool toggleOn = false, chosen = false, previewVisible = false;
        int width = 0, height = 0, alertWidth = 0, unsizedAlertWidth = 0;
        juce::String alertText;
        juce::Colour background;
    } second;

    ModalScript first ({
        typeValidTexts(),
        [] {
            // Unticking in the first opening is what lets the second opening show whether the
            // choice is reset.
            frontFeedbackDialog()->sendScreenshotToggle.triggerClick();
            return true;
        },
        [] { return ! sendScreenshot && ! frontFeedbackDialog()->screenshotPreview.isVisible(); },
        clickInDialog ("Cancel"),
    });
    EXPECT_EQ (runFeedbackDialog(), 0);
    ASSERT_TRUE (first.completed());
    // Cancel leaves the flag as the first opening set it; only the next opening ticks it again.
    EXPECT_FALSE (sendScreenshot) << "left unticked by the first opening";

    ModalScript again ({
        [&] {
            auto* dialog = frontFeedbackDialog();
            if (dialog == nullptr)
                return false;
            second.texts = typedTextsOf (*dialog);
            second.toggleOn = dialog->sendScreenshotToggle.getToggleState();
            second.chosen = sendScreenshot;
            second.previewVisible = dialog->screenshotPreview.isVisible();
            second.width = dialog->getWidth();
            second.height = dialog->getHeight();
            // The front alert window is the one hosting the dialog, whose width, text and colour
            // are read here.
            auto* alertWindow = frontAlertWindow();
            second.alertWidth = alertWindow->getWidth();
            second.alertText = alertWindow->getDescription();
            second.background = alertWindow->findColour (juce::AlertWindow::backgroundColourId);

            // The width an alert window takes for this title and message alone, before any component.
            const juce::AlertWindow unsized ("Please Send the feedback.",
                                             "Your feedback will help us improve our software.",
                                             juce::AlertWindow::QuestionIcon, nullptr);
            // The width a bare alert window takes for the same title and message, to compare with
            // the dialog's width.
            second.unsizedAlertWidth = unsized.getWidth();
            return true;
        },
        clickInDialog ("Cancel"),
    });
    EXPECT_EQ (runFeedbackDialog(), 0);
    ASSERT_TRUE (again.completed());

    EXPECT_EQ (second.texts, threeTexts ("", "", ""));
    EXPECT_TRUE (second.toggleOn);
    EXPECT_TRUE (second.chosen);
    EXPECT_TRUE (second.previewVisible);
    EXPECT_EQ (second.height, 600);
    EXPECT_GT (second.width, 0);
    // The dialog is expected to take the alert window's width for its title and message, and the
    // host may grow wider but never narrower than the dialog.
    EXPECT_EQ (second.width, second.unsizedAlertWidth) << "as wide as the alert window was for its title and message";
    EXPECT_LE (second.width, second.alertWidth);
    EXPECT_EQ (second.alertText, alertText ("Please Send the feedback.", "Your feedback will help us improve our software."));
    EXPECT_EQ (second.background, panelColour);
}

TEST_F (FeedbackDialogRun, AWarningKeepsTheDialogOpenWithItsTextsAndASuccessfulSendEndsItWithOne)
{
    LocalHttpServer server (LocalHttpServer::Answer::created);
    useServer (server);

    juce::String warningText;
    juce::StringArray textsAfterWarning;

    ModalScript script ({
        [] {
            auto* dialog = frontFeedbackDialog();
            if (dialog != nullptr)
                typeInto (*dialog, "ann-lee@example.com", "Ann", "Hello");
            return dialog != nullptr;
        },
        clickInDialog ("Send"),
        dismissWarning ("Invalid Email", warningText),
        [&] {
            auto* dialog = frontFeedbackDialog();
            if (dialog == nullptr)
                return false;
            textsAfterWarning = typedTextsOf (*dialog);
            dialog->emailArea.editor.setText ("ann_lee@example.com", false);
            return true;
        },
        clickInDialog ("Send"),
    });

    // After the warning is dismissed the dialog stays open; the second Send succeeds against the
    // created answer and ends the run with 1.
    EXPECT_EQ (runFeedbackDialog(), 1);
    EXPECT_TRUE (script.completed());
    EXPECT_EQ (warningText, alertText ("Invalid Email", "Please check your email address."));
    // The rejected texts are still in the fields after the warning.
    EXPECT_EQ (textsAfterWarning, threeTexts ("ann-lee@example.com", "Ann", "Hello"));
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST_F (FeedbackDialogRun, AnErrorAnswerWarnsThatNothingWasSentAndTheDialogStaysOpen)
{
    // The server answers every post with an error, so a Send is expected to warn and keep the
    // dialog open.
    LocalHttpServer server (LocalHttpServer::Answer::serverError);
    useServer (server);

    juce::String warningText;
    bool stillOpen = false;

    ModalScript script ({
        typeValidTexts(),
        clickInDialog ("Send"),
        dismissWarning ("Feedback Not Sent", warningText),
        [&] {
            auto* dialog = frontFeedbackDialog();
            // The dialog counts as still open only if its fields kept the texts typed before the
            // Send.
            stillOpen = dialog != nullptr && dialog->emailArea.editor.getText() == "ann@example.com"
                        && dialog->feedbackArea.editor.getText() == "It works.";
            return dialog != nullptr;
        },
        clickInDialog ("Cancel"),
    });

    EXPECT_EQ (runFeedbackDialog(), 0);
    EXPECT_TRUE (script.completed());
    // Only the title part of the warning is checked, since the message after it is not fixed here.
    EXPECT_TRUE (warningText.startsWith ("Feedback Not Sent. ")) << warningText;
    EXPECT_TRUE (stillOpen);
    // The failed Send still reached the server exactly once.
    EXPECT_EQ (server.requests().size(), 1u);
}
}
