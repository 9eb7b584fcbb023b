// Keys that move the selection of the effect list, from every row and at several list heights: the
// row they land on always starts at full strength with its own effect on screen, whichever row
// slot the list box gives it.
#include "EditorTestSupport.h"
#include "editor/ThumbnailListComponent.h"
#include "editor/ThumbnailWithSlider.h"

#include <memory>

namespace
{
struct Jump
{
    const char* name;
    int keyCode;
};

const Jump jumps[] {
    { "Home", juce::KeyPress::homeKey },         { "End", juce::KeyPress::endKey },
    { "PageUp", juce::KeyPress::pageUpKey },     { "PageDown", juce::KeyPress::pageDownKey },
    { "Up", juce::KeyPress::upKey },             { "Down", juce::KeyPress::downKey },
};

// The list's height: how many rows it shows decides how many row slots the list box keeps.
class RowJumps : public ThreeViewsTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ThreeViewsTest::SetUp();
        list = std::make_unique<ThumbnailListComponent>();
        list->setBounds (0, 0, 180, GetParam());
        sourceImage = positionCodedImage (48, 36);
        watermarkEnabled = false;
    }

    void TearDown() override
    {
        list.reset();
        ThreeViewsTest::TearDown();
    }

    ThumbnailWithSlider* sliderOfRow (int row)
    {
        return dynamic_cast<ThumbnailWithSlider*> (list->listBox.getComponentForRowNumber (row));
    }

    // The effect of `row` at full strength, as the result shows it without the watermark.
    juce::Image effectOfRow (int row) const
    {
        auto expected = sourceImage.createCopy();
        applyEffect (expected, effectTable[(size_t) row].first);
        return expected;
    }

    std::unique_ptr<ThumbnailListComponent> list;
};
} // namespace

TEST_P (RowJumps, TheRowAKeyLandsOnStartsAtFullStrengthWithItsOwnEffect)
{
    constexpr double chosenStrength = 5.9;

    for (int from = 0; from < (int) effectTable.size(); ++from)
    {
        for (const auto& jump : jumps)
        {
            SCOPED_TRACE (juce::String (jump.name) + " from row " + juce::String (from));

            list->listBox.selectRow (from);
            runMessageLoopBriefly();
            auto* before = sliderOfRow (from);
            ASSERT_NE (before, nullptr);
            before->slider.setValue (chosenStrength, juce::sendNotificationSync);
            ASSERT_FLOAT_EQ (intensity, 0.59f);

            list->listBox.keyPressed (juce::KeyPress (jump.keyCode));
            runMessageLoopBriefly();

            const int to = list->listBox.getSelectedRow();
            ASSERT_EQ (selectedRow, to);
            auto* after = sliderOfRow (to);
            ASSERT_NE (after, nullptr);

            if (to == from)
            {
                // Nowhere to go: the row keeps its slider and its strength.
                EXPECT_DOUBLE_EQ (after->slider.getValue(), chosenStrength);
                continue;
            }

            EXPECT_EQ (after->row, to);
            EXPECT_DOUBLE_EQ (after->slider.getValue(), 10.0);
            EXPECT_EQ (after->percentLabel.getText(), juce::String ("100%"));
            EXPECT_FLOAT_EQ (intensity, 1.0f);

            const auto expected = effectOfRow (to);
            EXPECT_TRUE (samePixels (effectImage, expected));
            EXPECT_TRUE (samePixels (resultImage, expected));
            EXPECT_TRUE (samePixels (mainView->fullImage, expected));
            EXPECT_TRUE (samePixels (compareRightView->fullImage, expected));
        }
    }
}

// 600: three rows and a bit on view, seven row slots; 770: the list in an 800-pixel window; 1000.
INSTANTIATE_TEST_SUITE_P (ListHeights, RowJumps, ::testing::Values (600, 770, 1000));
