#pragma once
// Reads back what a form POST carried: the request line, headers, and the fields of a
// multipart/form-data or application/x-www-form-urlencoded body.

#include <juce_core/juce_core.h>

#include <vector>

struct FormPart
{
    juce::String name;        // the part's form-field name
    juce::String filename;    // empty for plain fields
    juce::String contentType; // empty when the part has none
    juce::MemoryBlock content;
};

juce::String requestPath (const juce::String& head);   // the path of "POST <path> HTTP/1.1"
juce::String requestMethod (const juce::String& head); // "POST"
juce::String headerValue (const juce::String& head, const juce::String& name);

// The parts of a multipart body, in order; empty when the content type has no boundary.
std::vector<FormPart> multipartParts (const juce::String& contentType, const juce::MemoryBlock& body);

// The fields of a URL-encoded body, in order.
std::vector<FormPart> urlEncodedFields (const juce::MemoryBlock& body);
