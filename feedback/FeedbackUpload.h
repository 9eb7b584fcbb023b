#pragma once
// The one HTTP POST that carries a feedback to the service.

#include <juce_gui_basics/juce_gui_basics.h>

struct FeedbackTexts
{
    juce::String message;
    juce::String name;
    juce::String email;
};

constexpr int feedbackTimeoutMs = 5000;
constexpr int feedbackMaxRedirects = 5;

// Posts the fields "text", "name", "email" (in that order) to the endpoint and, when a window is
// given and yields a picture, its JPEG snapshot as the file part "attachment0" ("screenshot-1.jpg",
// "image/jpeg"). One attempt; blocks until the answer's headers arrive or the request fails.
// True only when the service answered with a status below 400.
bool postFeedback (const juce::String& endpoint, const FeedbackTexts& texts, juce::Component* screenshotSource);
