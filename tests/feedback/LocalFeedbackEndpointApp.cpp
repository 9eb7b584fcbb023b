// The endpoint of the test copy of the program (KelmGlimoraLocalFeedback): the same feedback path,
// on a fixed port of 127.0.0.1 chosen when the tests are built. The shipped program links
// feedback/FeedbackEndpoint.cpp instead and never sees this address.
#include "feedback/FeedbackEndpoint.h"

juce::String feedbackEndpoint()
{
    return juce::String ("http://127.0.0.1:") + juce::String (KELM_TEST_FEEDBACK_PORT) + "/api/2/apps/"
           + KELM_FEEDBACK_APP_ID + "/feedback";
}
