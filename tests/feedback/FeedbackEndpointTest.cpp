// The address the shipped program sends its feedback to, made from the two build settings.
#include "feedback/FeedbackEndpoint.h"

#include <gtest/gtest.h>

TEST (FeedbackEndpoint, IsTheServicesHttpsFeedbackPathForTheBuiltInHostAndApplication)
{
    // Built from the two EXPECTED_ build macros, so the check is exact: the HTTPS scheme, the
    // host, then the application identifier between the fixed "/api/2/apps/" and "/feedback"
    // pieces.
    const juce::String expected = juce::String ("https://") + EXPECTED_FEEDBACK_HOST + "/api/2/apps/"
                                  + EXPECTED_FEEDBACK_APP_ID + "/feedback";
    EXPECT_EQ (feedbackEndpoint(), expected);

    const juce::URL url (feedbackEndpoint());
    EXPECT_EQ (url.getDomain(), EXPECTED_FEEDBACK_HOST);
    // An empty parameter list means JUCE found no query string to split into names.
    EXPECT_TRUE (url.getParameterNames().isEmpty()) << "no query part";
}

TEST (FeedbackEndpoint, ApplicationIdentifierIs32LowercaseHexDigits)
{
    const juce::String id (EXPECTED_FEEDBACK_APP_ID);
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
}
