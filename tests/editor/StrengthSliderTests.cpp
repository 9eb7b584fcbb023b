// The strength slider: its settings, the percentage it shows, that its first value arrives
// through the message queue, and that a drag composes only the newest value once per frame.
#include "EditorTestSupport.h"
#include "editor/ThumbnailWithSlider.h"
#include "editor/ZoomedImageComponent.h"

namespace
{
// The effect is a solid picture the same size as the source, so at strength 1 the result equals it
// pixel for pixel.
class SliderTest : public ThreeViewsTest
{
protected:
    void SetUp() override
    {
        ThreeViewsTest::SetUp();
        sourceImage = positionCodedImage (60, 40);
        effectImage = solidImage (60, 40, juce::Colours::blue);
    }
};

struct PercentCase
{
    double value;
    const char* text;
};
class PercentageText : public SliderTest, public ::testing::WithParamInterface<PercentCase> {};
} // namespace

// Each value sets the intensity to the value divided by 10, so 7.34 gives 0.734. The label drops
// the fraction, so 9.99 shows "99%" rather than "100%".
TEST_P (PercentageText, TruncatesTheStrengthToWholePercent)
{
    ThumbnailWithSlider row (5.0f);
    row.slider.setValue (GetParam().value, juce::sendNotificationSync);
    EXPECT_EQ (row.percentLabel.getText(), juce::String (GetParam().text));
    EXPECT_FLOAT_EQ (intensity, (float) GetParam().value / 10.0f);
}

INSTANTIATE_TEST_SUITE_P (Values, PercentageText,
                          ::testing::Values (PercentCase { 10.0, "100%" }, PercentCase { 9.99, "99%" },
                                             PercentCase { 7.34, "73%" }, PercentCase { 0.0, "0%" },
                                             PercentCase { 3.3, "33%" }));

// A synchronous notification composes the result right away. At 0 the result matches the source,
// and at 10 it matches the effect. Both result views receive it, and the compare-left view stays
// without a picture.
TEST_F (SliderTest, EachValueComposesTheResultAndShowsItInTheResultViews)
{
    ThumbnailWithSlider row (5.0f);
    watermarkEnabled = false;
    row.slider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (samePixels (resultImage, sourceImage)); // strength 0: the source
    row.slider.setValue (10.0, juce::sendNotificationSync);
    EXPECT_TRUE (samePixels (resultImage, effectImage)); // strength 1: the effect picture
    EXPECT_TRUE (samePixels (mainView->fullImage, resultImage));
    EXPECT_TRUE (samePixels (compareRightView->fullImage, resultImage));
    EXPECT_FALSE (compareLeftView->fullImage.isValid());
}

// The constructor shows its value on the label straight away but posts the value itself. The
// intensity and the result change only once the message loop delivers it.
TEST_F (SliderTest, FirstValueArrivesThroughTheMessageQueue)
{
    intensity = 0.25f;
    ThumbnailWithSlider row (10.0f);
    EXPECT_EQ (row.percentLabel.getText(), juce::String ("100%")); // the label shows the value at once
    EXPECT_FLOAT_EQ (intensity, 0.25f);
    EXPECT_FALSE (resultImage.isValid());

    runMessageLoopBriefly();

    EXPECT_EQ (row.percentLabel.getText(), juce::String ("100%"));
    EXPECT_FLOAT_EQ (intensity, 1.0f);
    EXPECT_TRUE (samePixels (resultImage, effectImage));
}

// The starting value of 0 equals the intensity already set, so the message loop leaves the label
// at "0%" and no result is made.
TEST_F (SliderTest, StartingAtZeroShowsZeroPercentAndNotifiesNothing)
{
    intensity = 0.0f;
    ThumbnailWithSlider row (0.0f);
    EXPECT_EQ (row.percentLabel.getText(), juce::String ("0%"));
    runMessageLoopBriefly();
    EXPECT_EQ (row.percentLabel.getText(), juce::String ("0%"));
    EXPECT_FALSE (resultImage.isValid());
}

// The stored value is the float 4.2 widened to double, not the double 4.2, so the check compares
// against that widened value.
TEST_F (SliderTest, ASliderMadeForAValueTheResultShowsNotifiesNothing)
{
    intensity = 0.42f;
    ThumbnailWithSlider row (4.2f, ThumbnailWithSlider::FirstValue::alreadyShown);
    EXPECT_EQ (row.percentLabel.getText(), juce::String ("42%"));
    runMessageLoopBriefly();
    EXPECT_DOUBLE_EQ (row.slider.getValue(), (double) 4.2f);
    EXPECT_FALSE (resultImage.isValid());
    EXPECT_FLOAT_EQ (intensity, 0.42f);
}

// The first value of 7 was posted but never delivered: the result stays invalid and the intensity
// is not set to 0.7.
TEST_F (SliderTest, ADeletedSliderSendsNothingLater)
{
    {
        ThumbnailWithSlider row (7.0f);
    }
    runMessageLoopBriefly();
    EXPECT_FALSE (resultImage.isValid());
    EXPECT_FLOAT_EQ (intensity, 1.0f);
}

// The range is 0 to 10 with no step. The label's name is its first text, "100%" for a value of 10.
TEST_F (SliderTest, SettingsOfSliderAndLabel)
{
    ThumbnailWithSlider row (10.0f);
    EXPECT_EQ (row.slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (row.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (row.slider.isScrollWheelEnabled());
    EXPECT_EQ (row.slider.getMinimum(), 0.0);
    EXPECT_EQ (row.slider.getMaximum(), 10.0);
    EXPECT_EQ (row.slider.getInterval(), 0.0);
    EXPECT_EQ (row.slider.findColour (juce::Slider::thumbColourId), juce::Colour (0xff9ea9bd));
    EXPECT_EQ (row.percentLabel.getName(), juce::String ("100%"));
    EXPECT_EQ (row.percentLabel.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FLOAT_EQ (row.percentLabel.getFont().getHeight(), 13.0f);
    EXPECT_EQ (row.percentLabel.findColour (juce::Label::textColourId), juce::Colour (0xff9ea9bd));
}

namespace
{
// A slider over a 180 x 180 row, its first value composed, dragged with the knob held: the
// result is reset to a marker picture that no composition of these pictures gives.
class SliderDragTest : public SliderTest
{
protected:
    // The message loop delivers the row's first value of 5. Only after that is the result
    // replaced, so any composition from then on shows as a change.
    void SetUp() override
    {
        SliderTest::SetUp();
        watermarkEnabled = false;
        row.setSize (180, 180); // slider (9, 60, 162, 60): values run from x 12 to x 150 in the slider
        runMessageLoopBriefly();
        resultImage = marker.createCopy();
    }

    // The slider's x for a value, and a press and drags there as the mouse delivers them.
    static int knobX (double value) { return 12 + juce::roundToInt (value / 10.0 * 138.0); }
    // Each value is turned into an x position by knobX, on the track that runs from 12 to 150. For
    // example, 5.0 gives 12 + 69 = 81. y 30 is the middle of the slider, which is 60 tall.
    void press (double value) { row.slider.mouseDown (mouseAt (row.slider, knobX (value), 30)); }
    void dragTo (double value) { row.slider.mouseDrag (mouseAt (row.slider, knobX (value), 30)); }
    void release (double value) { row.slider.mouseUp (mouseAt (row.slider, knobX (value), 30)); }

    bool resultUntouched() const { return samePixels (resultImage, marker); }

    const juce::Image marker = solidImage (60, 40, juce::Colours::magenta);
    ThumbnailWithSlider row { 5.0f };
};
} // namespace

// While the knob is dragged, the slider, the intensity and the label follow each value, but
// nothing is composed. The release composes the last value synchronously.
TEST_F (SliderDragTest, DraggedValuesShowAtOnceAndTheReleaseComposesTheLastOne)
{
    press (5.0);
    for (double value : { 4.0, 3.0, 2.0, 7.5 })
    {
        dragTo (value);
        // The strength is taken from the slider's own value, because a pixel position only gives
        // an approximate value.
        const float strength = (float) row.slider.getValue() / 10.0f;
        EXPECT_NEAR (row.slider.getValue(), value, 0.05);
        EXPECT_FLOAT_EQ (intensity, strength);
        EXPECT_EQ (row.percentLabel.getText(), juce::String ((int) (strength * 100.0f)) + "%");
        EXPECT_TRUE (resultUntouched()) << "a dragged value is not composed at once";
    }

    release (7.5);

    EXPECT_FALSE (resultUntouched()) << "the release composes the last value at once";
    const auto shown = resultImage;
    EXPECT_TRUE (samePixels (mainView->fullImage, shown));
    EXPECT_TRUE (samePixels (compareRightView->fullImage, shown));
    EXPECT_TRUE (resultIsTheCompositionOfTheStrength());
    EXPECT_NEAR (intensity, 0.75f, 0.005f);
}

// With the row on the desktop, frames arrive. Three dragged values lead to a single composition,
// and it uses the newest value, 0.25.
TEST_F (SliderDragTest, InAWindowTheNewestValueIsComposedOnceAtTheNextFrame)
{
    row.addToDesktop (0);
    row.setVisible (true);

    press (5.0);
    for (double value : { 4.0, 3.0, 2.5 })
        dragTo (value);
    EXPECT_TRUE (resultUntouched());

    runFramesUntilComposed (marker);

    // the first composition after the values is that of the newest one
    ASSERT_FALSE (resultUntouched()) << "no frame composed the dragged value";
    EXPECT_TRUE (samePixels (mainView->fullImage, resultImage));
    EXPECT_TRUE (resultIsTheCompositionOfTheStrength());
    EXPECT_NEAR (intensity, 0.25f, 0.005f);

    // later frames with the knob still held and the release compose nothing more
    resultImage = marker.createCopy();
    // With the knob still held, 150 ms of the message loop gives later frames a chance to compose;
    // the check after it expects none did.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    EXPECT_TRUE (resultUntouched());
    release (2.5);
    EXPECT_TRUE (resultUntouched());

    // The row leaves the desktop before the fixture destroys it.
    row.removeFromDesktop();
}
