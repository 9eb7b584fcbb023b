// The strength slider: its settings, the percentage it shows, and that its first value arrives
// through the message queue.
#include "EditorTestSupport.h"
#include "editor/ThumbnailWithSlider.h"
#include "editor/ZoomedImageComponent.h"

namespace
{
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

TEST_F (SliderTest, FirstValueArrivesThroughTheMessageQueue)
{
    intensity = 0.25f;
    ThumbnailWithSlider row (10.0f);
    EXPECT_TRUE (row.percentLabel.getText().isEmpty());
    EXPECT_FLOAT_EQ (intensity, 0.25f);
    EXPECT_FALSE (resultImage.isValid());

    runMessageLoopBriefly();

    EXPECT_EQ (row.percentLabel.getText(), juce::String ("100%"));
    EXPECT_FLOAT_EQ (intensity, 1.0f);
    EXPECT_TRUE (samePixels (resultImage, effectImage));
}

TEST_F (SliderTest, StartingAtZeroNotifiesNothing)
{
    intensity = 0.0f;
    ThumbnailWithSlider row (0.0f);
    runMessageLoopBriefly();
    EXPECT_TRUE (row.percentLabel.getText().isEmpty());
    EXPECT_FALSE (resultImage.isValid());
}

TEST_F (SliderTest, ADeletedSliderSendsNothingLater)
{
    {
        ThumbnailWithSlider row (7.0f);
    }
    runMessageLoopBriefly();
    EXPECT_FALSE (resultImage.isValid());
    EXPECT_FLOAT_EQ (intensity, 1.0f);
}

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
