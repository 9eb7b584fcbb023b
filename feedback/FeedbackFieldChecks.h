#pragma once
// The checks that the dialog's three fields must pass before the feedback is sent.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// A warning shown to the user: the alert window's title and its message.
struct FeedbackWarning
{
    const char* title;
    const char* message;
};

extern const FeedbackWarning invalidEmailWarning;
extern const FeedbackWarning emptyNameWarning;
extern const FeedbackWarning emptyContentWarning;
extern const FeedbackWarning notSentWarning;

// The longest e-mail address that can be valid; longer texts are refused without matching.
constexpr size_t longestEmailAddress = 254;

// True when the whole UTF-8 text is an e-mail address of the accepted shape.
bool isAcceptedEmailAddress (const std::string& utf8Text);

// The warning for the first field that fails, checked in the order e-mail, name, message;
// nothing when all three pass. The texts are taken as typed, never trimmed.
std::optional<FeedbackWarning> firstFieldProblem (const juce::String& email,
                                                  const juce::String& name,
                                                  const juce::String& message);
