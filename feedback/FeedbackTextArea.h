#pragma once
// What the e-mail, name and message rows of the feedback dialog have in common: a label on the
// left tenth, an editor with a 2-pixel margin on the rest.

#include <juce_gui_basics/juce_gui_basics.h>

struct FeedbackTextAreaStyle
{
    const char* labelName;        // the label's component name
    const char* labelText;        // what the label shows
    bool multiLine;               // message field: several lines, word wrap, Return starts a line
    const char* textWhenEmpty;    // grey hint while the editor is empty, nullptr for none
    juce::TextEditor** published; // the shared pointer that receives the editor's address
};

extern const FeedbackTextAreaStyle emailAreaStyle;
extern const FeedbackTextAreaStyle nameAreaStyle;
extern const FeedbackTextAreaStyle feedbackAreaStyle;

// Builds a row's label and editor, adds them to the row and publishes the editor.
void setUpFeedbackTextArea (juce::Component& area, juce::StretchableLayoutManager& layout,
                            juce::Label& label, juce::TextEditor& editor,
                            const FeedbackTextAreaStyle& style);

// Places the label and the editor side by side over the whole row.
void layOutFeedbackTextArea (juce::Component& area, juce::StretchableLayoutManager& layout,
                             juce::Label& label, juce::TextEditor& editor);
