#pragma once
// A picture view: shows its picture fitted and centred on the view colour, zooms with the mouse
// wheel towards a point a little above and left of the centre, and pans by dragging. The three
// views share the crop rectangle; in compare mode the two compare views zoom and pan together.

#include "../effects/Effects.h"
#include <juce_gui_basics/juce_gui_basics.h>

class ZoomedImageComponent : public juce::ImageComponent
{
public:
    ZoomedImageComponent();
    ~ZoomedImageComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    // Keeps a copy of `image` and shows it whole, or the cropRect part of it when cropRect is not empty.
    // When memory runs out (std::bad_alloc), the view keeps what it had.
    void setFullImage (const juce::Image& image);
    // Keeps `kept` as the view's picture and shows `whole`, or the cropRect part of `kept` when
    // cropRect is not empty. Makes no copy.
    void keepAndShow (const juce::Image& kept, const juce::Image& whole);
    // Moves the zoomed region by the pointer's movement since the last drag position.
    void panView (const juce::MouseEvent& e);
    // Changes the zoom by `delta` (0 = whole picture, at most 0.8) and shows the new region.
    void zoomBy (float delta);
    // Forgets the zoom, the view window and the last drag position, as for a view just made.
    void startAfresh();

    float zoom = 0.0f;           // 0 shows the whole picture, at most 0.8
    juce::Image fullImage;       // the view's own copy of the picture it was last given
    int lastMouseX = 0;          // pointer position the next drag step is measured from
    int lastMouseY = 0;
    float viewX = 0.0f;          // the region of fullImage shown while zoomed, in picture pixels
    float viewY = 0.0f;
    float viewW = 0.0f;
    float viewH = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomedImageComponent)
};
