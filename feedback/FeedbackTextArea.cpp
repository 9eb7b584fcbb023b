/*
 * Builds and lays out the label-and-editor row that the dialog's three text fields share, each
 * tuned by its style. Setup also stores the editor's address in the shared pointer named by the
 * style, and that is how Send finds the typed text.
 */
#include "FeedbackTextArea.h"

#include "effects/SharedState.h"

const FeedbackTextAreaStyle emailAreaStyle    { "Email", "Email: ", false, nullptr, &emailEditor };
const FeedbackTextAreaStyle nameAreaStyle     { "Name", "Name: ", false, nullptr, &nameEditor };
const FeedbackTextAreaStyle feedbackAreaStyle { "Feedback", "", true, "Please input your feedbacks here.",
                                                &feedbackEditor };

namespace
{
// The label's and the editor's shares of the row, as single-precision proportions.
constexpr float labelShare = -0.1f;
// With min, max and preferred equal, the split is fixed: on a 400-pixel row the label gets 40
// pixels and the editor 360.
constexpr float editorShare = -0.9f;
// The editor loses 2 pixels on each side, so a 360 x 30 cell becomes 356 x 26.
constexpr int editorMargin = 2;
}

// After this call the shared pointer named by the style points at this editor, so it stays valid
// only while the row exists.
void setUpFeedbackTextArea (juce::Component& area, juce::StretchableLayoutManager& layout,
                            juce::Label& label, juce::TextEditor& editor,
                            const FeedbackTextAreaStyle& style)
{
    label.setName (style.labelName);
    label.setText (style.labelText, juce::dontSendNotification);

    layout.setItemLayout (0, labelShare, labelShare, labelShare);
    layout.setItemLayout (1, editorShare, editorShare, editorShare);

    label.setJustificationType (juce::Justification::centred);

    if (style.multiLine)
        editor.setMultiLine (true);

    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::black);

    if (style.textWhenEmpty != nullptr)
        editor.setTextToShowWhenEmpty (style.textWhenEmpty, juce::Colours::grey);

    // Without this, Return in a multi-line editor would not insert a new line.
    if (style.multiLine)
        editor.setReturnKeyStartsNewLine (true);

    area.addAndMakeVisible (label);
    area.addAndMakeVisible (editor);

    *style.published = &editor;
}

void layOutFeedbackTextArea (juce::Component& area, juce::StretchableLayoutManager& layout,
                             juce::Label& label, juce::TextEditor& editor)
{
    juce::Component* cells[] = { &label, &editor };
    // The label and the editor sit side by side, each filling the row's height.
    layout.layOutComponents (cells, 2, 0, 0, area.getWidth(), area.getHeight(), false, true);
    editor.setBounds (editor.getBounds().reduced (editorMargin));
}
