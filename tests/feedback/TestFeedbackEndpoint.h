#pragma once
// In the test binaries the feedback goes where the test says: this file's feedbackEndpoint() takes
// the place of the program's built-in one (FeedbackEndpoint.cpp is then not linked). Until a test
// sets it, it points at a port on 127.0.0.1 where nothing listens, so no test ever leaves the machine.

#include <juce_core/juce_core.h>

extern juce::String testFeedbackEndpoint;
