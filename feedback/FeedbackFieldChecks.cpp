/*
 * Checks the dialog's three fields in order and defines the warning texts for a failed check or a
 * failed upload.
 */
#include "FeedbackFieldChecks.h"

#include <regex>

const FeedbackWarning invalidEmailWarning { "Invalid Email", "Please check your email address." };
const FeedbackWarning emptyNameWarning { "Empty Name", "Please input your name." };
const FeedbackWarning emptyContentWarning { "Empty Content", "Please input your feedback." };
const FeedbackWarning notSentWarning { "Feedback Not Sent",
                                       "Your feedback could not be sent. Please check your connection "
                                       "and try again, or cancel." };

namespace
{
const char* const emailPattern = R"((\w+)(\.|_)?(\w*)@(\w+)(\.(\w+))+)";
}

bool isAcceptedEmailAddress (const std::string& utf8Text)
{
    // The limit counts UTF-8 bytes, not characters.
    if (utf8Text.size() > longestEmailAddress)
        return false;

    // The matcher backtracks; should it still give up on some text, that text is simply refused.
    try
    {
        const std::regex pattern (emailPattern);
        return std::regex_match (utf8Text, pattern);
    }
    catch (const std::regex_error&)
    {
        // A pattern or matching error refuses the address rather than letting the exception
        // escape.
        return false;
    }
}

std::optional<FeedbackWarning> firstFieldProblem (const juce::String& email,
                                                  const juce::String& name,
                                                  const juce::String& message)
{
    if (! isAcceptedEmailAddress (email.toStdString()))
        return invalidEmailWarning;

    // Only text with no characters at all fails, so a name made only of spaces passes.
    if (name.toStdString().empty())
        return emptyNameWarning;

    if (message.toStdString().empty())
        return emptyContentWarning;

    return std::nullopt;
}
