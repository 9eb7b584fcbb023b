// The endpoint of the test copy of the program (KelmGlimoraLocalFeedback): the same feedback path,
// on 127.0.0.1 at the port that the end-to-end test's own server listens on, which the test hands
// over in KELM_TEST_FEEDBACK_PORT. The shipped program links feedback/FeedbackEndpoint.cpp instead,
// never sees this address and reads nothing from its environment.
#include "feedback/FeedbackEndpoint.h"

#include <cstdlib>

juce::String feedbackEndpoint()
{
    const char* port = std::getenv ("KELM_TEST_FEEDBACK_PORT");
    return juce::String ("http://127.0.0.1:") + juce::String (port != nullptr ? port : "0") + "/api/2/apps/"
           + KELM_FEEDBACK_APP_ID + "/feedback";
}
