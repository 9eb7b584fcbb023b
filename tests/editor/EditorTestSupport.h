#pragma once
// Helpers shared by the editor's unit tests: resetting the program-wide state, synthetic
// pictures whose pixels tell where they came from, mouse events, and running the message loop.

#include "effects/Effects.h"
#include "tests/support/SharedStateReset.h"
#include "editor/ZoomedImageComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <memory>


// Every pixel encodes its own position: red = x mod 256, green = y mod 256, blue = the high bits.
inline juce::Image positionCodedImage (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x & 255), (juce::uint8) (y & 255),
                                                  (juce::uint8) (((x >> 8) << 4) | (y >> 8))));
    return image;
}

inline juce::Image solidImage (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    image.clear (image.getBounds(), colour);
    return image;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const bool close = std::abs (actual.getRed() - expected.getRed()) <= tolerance
                       && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
                       && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (false) << " is not near "
                                         << expected.toDisplayString (false);
}

// A mouse event at (x, y) in `component`'s coordinates, with the given buttons and keys held.
inline juce::MouseEvent mouseAt (juce::Component& component, int x, int y, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position ((float) x, (float) y);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             false);
}

inline juce::MouseWheelDetails wheelOf (float deltaY)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

// Delivers everything that is waiting on the message queue (queued slider notifications,
// repaints): runs the loop until a marker posted behind them has arrived.
inline void runMessageLoopBriefly()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    for (int i = 0; i < 1000 && ! *delivered; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// Runs the message loop (queued notifications, frames of windows on screen) until the result is
// no longer the marker picture, at most two seconds.
inline void runFramesUntilComposed (const juce::Image& marker)
{
    for (int i = 0; i < 400 && samePixels (resultImage, marker); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// Whether the result is what composing the current strength gives (composes once more to see).
inline bool resultIsTheCompositionOfTheStrength()
{
    const auto shown = resultImage;
    composeResult (intensity);
    return samePixels (shown, resultImage);
}

// Fixture that starts every test from the program's initial shared state.
class SharedStateTest : public ::testing::Test
{
protected:
    void SetUp() override { resetSharedState(); }
    void TearDown() override { resetSharedState(); }
};

// Adds the three picture views, published through the shared view pointers.
class ThreeViewsTest : public SharedStateTest
{
protected:
    void SetUp() override
    {
        SharedStateTest::SetUp();
        mainView = &views[0];
        compareLeftView = &views[1];
        compareRightView = &views[2];
    }

    ZoomedImageComponent views[3];
};
