#pragma once
// A new folder under the system's temporary folder, made in one step with a name that no other
// process is given (mkdtemp), so that test programs running side by side never share a folder.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <vector>

inline juce::File makeUniqueTempFolder (const juce::String& prefix)
{
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (prefix + "-XXXXXX")
                             .getFullPathName()
                             .toStdString();

    std::vector<char> name (pattern.begin(), pattern.end());
    name.push_back ('\0');

    if (mkdtemp (name.data()) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (name.data()));
}
