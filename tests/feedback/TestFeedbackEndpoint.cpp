/*
 * Returns testFeedbackEndpoint, which tests may reassign, as the feedback address.
 */
#include "TestFeedbackEndpoint.h"

#include "feedback/FeedbackEndpoint.h"

juce::String testFeedbackEndpoint { "http://127.0.0.1:1/api/2/apps/unset/feedback" };

juce::String feedbackEndpoint()
{
    return testFeedbackEndpoint;
}
