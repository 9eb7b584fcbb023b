#pragma once
// The body of the feedback dialog: e-mail, name and message rows, the screenshot toggle with its
// preview, and the Send / Cancel row. It lives inside a modal juce::AlertWindow (FeedbackDialog.cpp).

#include <juce_gui_basics/juce_gui_basics.h>

class FeedbackDialogComponent : public juce::Component
{
public:
    // A label and a single-line editor for the sender's e-mail address.
    class EmailArea : public juce::Component
    {
    public:
        EmailArea();
        ~EmailArea() override;
        void resized() override;

        juce::StretchableLayoutManager layout;
        juce::Label label;
        juce::TextEditor editor;
    };

    // A label and a single-line editor for the sender's name.
    class NameArea : public juce::Component
    {
    public:
        NameArea();
        ~NameArea() override;
        void resized() override;

        juce::StretchableLayoutManager layout;
        juce::Label label;
        juce::TextEditor editor;
    };

    // An empty label and a multi-line, word-wrapping editor for the message.
    class FeedbackArea : public juce::Component
    {
    public:
        FeedbackArea();
        ~FeedbackArea() override;
        void resized() override;

        juce::StretchableLayoutManager layout;
        juce::Label label;
        juce::TextEditor editor;
    };

    // Send and Cancel side by side, each 150 x 30 in the middle of its half.
    class ButtonArea : public juce::Component
    {
    public:
        ButtonArea();
        ~ButtonArea() override;
        void resized() override;

        juce::StretchableLayoutManager layout;
        juce::TextButton sendButton;
        juce::TextButton cancelButton;

    private:
        void onCancelClicked();
    };

    // Previews the main window, when there is one.
    FeedbackDialogComponent();
    // Previews the given component (nothing when it is null).
    explicit FeedbackDialogComponent (juce::Component* previewSource);
    ~FeedbackDialogComponent() override;
    void resized() override;

    juce::StretchableLayoutManager layout;
    EmailArea emailArea;
    NameArea nameArea;
    FeedbackArea feedbackArea;
    juce::ToggleButton sendScreenshotToggle;
    juce::ImageComponent screenshotPreview;
    ButtonArea buttonArea;

private:
    void onSendScreenshotToggled();
};
