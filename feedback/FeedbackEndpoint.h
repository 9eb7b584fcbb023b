#pragma once
// Where the feedback goes: the service's feedback address for this application.

#include <juce_core/juce_core.h>

// "https://" + service host + "/api/2/apps/" + application identifier + "/feedback", both parts
// fixed when the program is built. This file's definition is the only one in FeedbackEndpoint.cpp,
// so a test copy of the program can link its own instead.
juce::String feedbackEndpoint();
