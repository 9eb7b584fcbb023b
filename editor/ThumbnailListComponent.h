#pragma once
// The effect list: one row per effect with its live thumbnail and name. Selecting a row applies
// that effect to the source picture and puts a strength slider over the row.

#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <vector>

class ThumbnailWithSlider;

class ThumbnailListComponent : public juce::Component,
                               public juce::ListBoxModel,
                               private juce::AsyncUpdater
{
public:
    ThumbnailListComponent();
    ~ThumbnailListComponent() override;

    void resized() override;

    int getNumRows() override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;

    // Clears the selection, scrolls back to the top and rebuilds the thumbnails (after Open). The
    // thumbnails are made first: when memory runs out (std::bad_alloc, or OpenCV's cv::Exception),
    // the list is left as it was.
    void refreshThumbnails();
    // One thumbnail per effect, made from the current thumbnail source.
    void rebuildThumbnails();

    // A strength step of the selected row's slider could not get memory for its picture. The row,
    // label and slider go back to what the result on screen shows (a newly chosen row gives way to
    // the row shown before it, a moment later, since its own slider is reporting the step), and the
    // user is told once, however many steps were refused meanwhile.
    void stepRefusedForMemory();

    std::vector<std::pair<juce::Image, juce::String>> thumbnails; // row -> (thumbnail, display name)
    juce::ListBox listBox { juce::String(), nullptr };

private:
    ThumbnailWithSlider* makeSliderFor (int rowNumber);
    void goBackToShownRow();
    void handleAsyncUpdate() override;

    bool memoryShortageToTell = false; // a step was refused for memory and the user has not been told yet

    static std::vector<std::pair<juce::Image, juce::String>> thumbnailsOfEveryEffect();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailListComponent)
};
