#pragma once
// A clickable item of the left panel: an icon and a label that light up while the pointer is
// over them. Like a button, it runs its action when a left-button press is released over it.

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstddef>
#include <functional>

class TextShapeComponent : public juce::Component
{
public:
    TextShapeComponent (const juce::String& itemText, const void* iconPathData, std::size_t iconPathDataSize);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick; // the item's action
    juce::Path shape;              // the icon
    juce::String text;             // the label, leading spaces included
    bool hovered = false;          // drawn highlighted

private:
    // True for the release of a left-button press over the item.
    bool isClick (const juce::MouseEvent& mouseUpEvent) const;
};
