/*
 * Builds and posts the feedback request, with the three texts as form fields and, when a source
 * yields a JPEG, a file part. A post succeeds only when a stream opened and the status was between
 * 1 and 399.
 */
#include "FeedbackUpload.h"

#include "WindowSnapshot.h"

namespace
{
juce::URL feedbackRequest (const juce::String& endpoint, const FeedbackTexts& texts,
                           juce::Component* screenshotSource)
{
    auto request = juce::URL (endpoint)
                       .withParameter ("text", texts.message)
                       .withParameter ("name", texts.name)
                       .withParameter ("email", texts.email);

    if (screenshotSource != nullptr)
    {
        auto jpeg = snapshotJpegOf (*screenshotSource);

        // A snapshot that comes back empty sends the texts alone instead of failing the post.
        if (! jpeg.isEmpty())
            request = request.withDataToUpload ("attachment0", "screenshot-1.jpg", jpeg, "image/jpeg");
    }

    return request;
}

bool isSuccessStatus (int status)
{
    // Status stays 0 when no answer arrived; a 3xx left after the redirects still counts as
    // success.
    return status > 0 && status < 400;
}
}

bool postFeedback (const juce::String& endpoint, const FeedbackTexts& texts, juce::Component* screenshotSource)
{
    const auto request = feedbackRequest (endpoint, texts, screenshotSource);

    int status = 0;
    // inPostData puts the parameters in the POST body rather than in the address.
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                             .withConnectionTimeoutMs (feedbackTimeoutMs)
                             .withNumRedirectsToFollow (feedbackMaxRedirects)
                             .withStatusCode (&status);

    // The answer's body is never read: releasing the stream ends the connection.
    const bool answered = request.createInputStream (options) != nullptr;
    return answered && isSuccessStatus (status);
}
