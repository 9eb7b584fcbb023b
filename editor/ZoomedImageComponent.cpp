/*
 * Shows a picture that the wheel zooms and a drag pans, keeping the full picture and showing a
 * crop of it. Wheel and drag events go to the main view, or in compare mode to both compare views
 * at once, so the two show the same crop. zoom runs from 0 (whole picture) to 0.8, and cropRect,
 * empty at zoom 0, is what each new full picture is clipped to.
 */
#include "ZoomedImageComponent.h"

namespace
{
void setLastMousePosition (ZoomedImageComponent* view, int x, int y)
{
    view->lastMouseX = x;
    view->lastMouseY = y;
}
} // namespace

ZoomedImageComponent::ZoomedImageComponent() : juce::ImageComponent (juce::String())
{
}

ZoomedImageComponent::~ZoomedImageComponent() = default;

void ZoomedImageComponent::setFullImage (const juce::Image& image)
{
    keepAndShow (image.createCopy(), image);
}

void ZoomedImageComponent::keepAndShow (const juce::Image& kept, const juce::Image& whole)
{
    // setFullImage passes a fresh copy as kept; while zoomed, the current crop is cut from it,
    // otherwise whole is shown as it is.
    const bool cropped = cropRect.getWidth() > 0 && cropRect.getHeight() > 0;
    const auto shown = cropped ? kept.getClippedImage (cropRect) : whole;
    fullImage = kept;
    setImage (shown);
}

void ZoomedImageComponent::zoomBy (float delta)
{
    const float z = zoom + delta;

    // Zooming out below 0 brings back the whole picture.
    if (z < 0.0f)
    {
        zoom = 0.0f;
        cropRect = {};
        setImage (fullImage);
        return;
    }

    // Example: zoom 0.4 on a 1000 x 800 picture gives viewX 180, viewY 144, viewW 600, viewH 480,
    // so the crop spans x 180 to 780 and y 144 to 624.
    zoom = z > 0.8f ? 0.8f : z;

    if (zoom > 0.0f)
    {
        const double zoomD = zoom;
        const double w = fullImage.getWidth();
        const double h = fullImage.getHeight();
        viewX = (float) (zoomD * 0.45 * w);
        viewY = (float) (zoomD * 0.45 * h);
        viewW = (float) ((1.0 - zoomD) * w);
        viewH = (float) ((1.0 - zoomD) * h);
        cropRect = { (int) viewX, (int) viewY, (int) viewW, (int) viewH };
        setImage (fullImage.getClippedImage (cropRect));
    }
    else
    {
        cropRect = {};
        setImage (fullImage);
    }
}

void ZoomedImageComponent::startAfresh()
{
    zoom = 0.0f;
    setLastMousePosition (this, 0, 0);
    viewX = viewY = viewW = viewH = 0.0f;
}

void ZoomedImageComponent::panView (const juce::MouseEvent& e)
{
    if (zoom == 0.0f)
        return;

    // While dragging, the step is the pointer's move since the last event; the view moves the
    // opposite way, so the picture follows the pointer.
    const int dx = dragging ? e.x - lastMouseX : e.x;
    const int dy = dragging ? e.y - lastMouseY : e.y;

    viewX = juce::jmax (0.0f, viewX - (float) dx);
    viewY = juce::jmax (0.0f, viewY - (float) dy);

    const auto w = (float) fullImage.getWidth();
    const auto h = (float) fullImage.getHeight();
    // The crop is kept inside the picture: its left and top no lower than 0, its right and bottom
    // no further than the picture's edges.
    if (viewX + viewW > w)
        viewX = w - viewW;
    if (viewY + viewH > h)
        viewY = h - viewH;

    // The pointer position is kept current on every drag step, also once the pointer has left
    // the view, so the picture keeps following the pointer instead of running away.
    setLastMousePosition (this, e.x, e.y);

    cropRect = { (int) viewX, (int) viewY, (int) viewW, (int) viewH };
    setImage (fullImage.getClippedImage (cropRect));
}

void ZoomedImageComponent::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    setLastMousePosition (this, e.x, e.y);
}

void ZoomedImageComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The pressed view's last position is handed to each view that pans, so every one of them
    // takes the same step.
    const int x = lastMouseX;
    const int y = lastMouseY;

    if (compareMode)
    {
        setLastMousePosition (compareLeftView, x, y);
        setLastMousePosition (compareRightView, x, y);
        compareLeftView->panView (e);
        compareRightView->panView (e);
    }
    else
    {
        setLastMousePosition (mainView, x, y);
        mainView->panView (e);
    }
}

void ZoomedImageComponent::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void ZoomedImageComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (compareMode)
    {
        compareLeftView->zoomBy (wheel.deltaY);
        compareRightView->zoomBy (wheel.deltaY);
    }
    else
    {
        mainView->zoomBy (wheel.deltaY);
    }
}

void ZoomedImageComponent::paint (juce::Graphics& g)
{
    // The background fills whatever the placed picture leaves uncovered.
    g.fillAll (juce::Colour (0xff282828));
    g.setOpacity (1.0f);
    g.drawImage (getImage(), getLocalBounds().toFloat(), getImagePlacement());
}
