/*
 * Joins the built-in host and application identifier into the feedback address.
 */
#include "FeedbackEndpoint.h"

#include "FeedbackEndpointConfig.h"

juce::String feedbackEndpoint()
{
    return juce::String ("https://") + KELM_FEEDBACK_HOST + "/api/2/apps/" + KELM_FEEDBACK_APP_ID + "/feedback";
}
