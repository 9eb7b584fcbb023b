// The strength slider deleted while its knob is held and a dragged value waits for the next frame:
// the window content closing, a key changing the selected row, the wheel scrolling the row away.
// Deleting the slider composes nothing and touches no view; only the selected row's value is ever
// composed afterwards.
#include "EditorTestSupport.h"
#include "editor/MainComponent.h"
#include "editor/ThumbnailWithSlider.h"
#include <memory>

namespace
{
// The window content on a screen of its own (so that frames come), a small source picture, row 1
// selected and its first value composed; then the knob is pressed at 100 % and dragged to about
// 40 %, and the result and both result views are reset to a marker picture that no composition of
// these pictures gives.
class SliderTornDownMidDrag : public SharedStateTest
{
protected:
    void SetUp() override
    {
        SharedStateTest::SetUp();
        content = std::make_unique<MainComponent>();
        content->setSize (1000, 600);
        content->addToDesktop (0);
        content->setVisible (true);
        sourceImage = positionCodedImage (40, 30);
        watermarkEnabled = false;

        listBox().selectRow (1);
        runMessageLoopBriefly();
        auto* row = sliderOfRow (1);
        ASSERT_NE (row, nullptr);

        auto& knob = row->slider;
        const int right = knob.getWidth() - 12;
        const int middle = knob.getHeight() / 2;
        knob.mouseDown (mouseAt (knob, right, middle));
        knob.mouseDrag (mouseAt (knob, 12 + (right - 12) * 4 / 10, middle));
        dragged = intensity;
        ASSERT_LT (dragged, 0.5f);
        ASSERT_TRUE (compositionPending) << "the dragged value waits for the next frame";

        resultImage = marker.createCopy();
        mainView->setFullImage (marker);
        compareRightView->setFullImage (marker);
    }

    void TearDown() override
    {
        content.reset();
        SharedStateTest::TearDown();
    }

    juce::ListBox& listBox() { return content->rightPanel.thumbnailList.listBox; }

    ThumbnailWithSlider* sliderOfRow (int row)
    {
        return dynamic_cast<ThumbnailWithSlider*> (listBox().getComponentForRowNumber (row));
    }

    bool nothingComposed() const
    {
        return samePixels (resultImage, marker) && samePixels (mainView->fullImage, marker)
               && samePixels (compareRightView->fullImage, marker);
    }

    // Turns the mouse wheel over the list, a notch at a time, until row 1 has a slider or has none.
    // The list's viewport takes the wheel (the slider leaves it to its parents) and scrolls at once.
    void wheelUntilRowOneHasASlider (bool wanted, float notch)
    {
        auto& viewport = *listBox().getViewport();
        for (int i = 0; i < 20 && (sliderOfRow (1) != nullptr) != wanted; ++i)
            viewport.mouseWheelMove (mouseAt (viewport, 90, 90), wheelOf (notch));
        ASSERT_EQ (sliderOfRow (1) != nullptr, wanted);
    }

    static void runFramesFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    std::unique_ptr<MainComponent> content;
    const juce::Image marker = solidImage (40, 30, juce::Colours::magenta);
    float dragged = 0.0f;
};
} // namespace

TEST_F (SliderTornDownMidDrag, ClosingTheWindowContentComposesNothing)
{
    // The views go before the list and its slider.
    content.reset();
    EXPECT_TRUE (samePixels (resultImage, marker));
    EXPECT_FLOAT_EQ (intensity, dragged);
}

TEST_F (SliderTornDownMidDrag, ARowChangedByAKeyComposesOnlyTheNewRowAtItsFirstValue)
{
    ASSERT_TRUE (listBox().keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    ASSERT_EQ (selectedRow, 2);
    ASSERT_NE (sliderOfRow (2), nullptr);
    EXPECT_TRUE (nothingComposed()) << "the old row's value is composed inside the list's update";
    EXPECT_FALSE (compositionPending) << "the old row's waiting value is dropped";

    runFramesUntilComposed (marker);

    auto expectedEffect = sourceImage.createCopy();
    applyEffect (expectedEffect, effectTable[2].first);
    EXPECT_TRUE (samePixels (effectImage, expectedEffect));
    EXPECT_FLOAT_EQ (intensity, 1.0f);
    EXPECT_TRUE (samePixels (resultImage, expectedEffect)) << "the new row at 100 %";
    EXPECT_TRUE (samePixels (mainView->fullImage, resultImage));
    EXPECT_TRUE (samePixels (compareRightView->fullImage, resultImage));

    resultImage = marker.createCopy();
    runFramesFor (150);
    EXPECT_TRUE (samePixels (resultImage, marker)) << "later frames compose nothing more";
}

TEST_F (SliderTornDownMidDrag, TheSelectedRowScrolledAwayComposesNothingUntilItsNextSliderComposesTheWaitingValue)
{
    wheelUntilRowOneHasASlider (false, -0.195f);
    EXPECT_TRUE (nothingComposed()) << "the slider going away composed";
    runFramesFor (150);
    EXPECT_TRUE (nothingComposed()) << "without a slider nothing composes";

    wheelUntilRowOneHasASlider (true, 0.195f);
    runFramesUntilComposed (marker);

    ASSERT_FALSE (samePixels (resultImage, marker)) << "the dragged value never reached the result";
    EXPECT_FLOAT_EQ (intensity, dragged);
    EXPECT_TRUE (samePixels (mainView->fullImage, resultImage));
    EXPECT_TRUE (samePixels (compareRightView->fullImage, resultImage));
    EXPECT_TRUE (resultIsTheCompositionOfTheStrength());
    EXPECT_EQ (sliderOfRow (1)->percentLabel.getText(), juce::String ((int) (dragged * 100.0f)) + "%");
}
