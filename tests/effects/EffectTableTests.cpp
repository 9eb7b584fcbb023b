// The effect table and the shared state as the program starts.
#include "effects/Effects.h"

#include <gtest/gtest.h>

#include <set>

// Each row pairs an effect number with its display name; the order here is the list order.
TEST (EffectTable, HoldsTheTwentyRowsInListOrder)
{
    const std::vector<std::pair<int, const char*>> expected {
        { 1, "Fresh [1]" },      { 14, "Oxford [2]" },   { 0, "Hangzhou [3]" }, { 12, "Rova [4]" },
        { 18, "Secret [5]" },    { 8, "Latte [6]" },     { 2, "Pavo [7]" },     { 17, "Ink [8]" },
        { 15, "Pencil [9]" },    { 4, "Mid [10]" },      { 5, "Memory [11]" },  { 7, "Pils [12]" },
        { 3, "Forest [13]" },    { 9, "Cream [14]" },    { 10, "Lisel [15]" },  { 11, "Bright [16]" },
        { 13, "Buring [17]" },   { 16, "Caramel [18]" }, { 19, "Orangeww [19]" }, { 6, "Autumn [20]" },
    };

    ASSERT_EQ (effectTable.size(), expected.size());

    for (size_t row = 0; row < expected.size(); ++row)
    {
        EXPECT_EQ (effectTable[row].first, expected[row].first) << "row " << row;
        EXPECT_EQ (effectTable[row].second, juce::String (expected[row].second)) << "row " << row;
    }
}

// The suffix is " [n]" with n one more than the row index, so row 0 ends in " [1]".
TEST (EffectTable, NameOfEachRowEndsInItsRowNumberPlusOne)
{
    for (size_t row = 0; row < effectTable.size(); ++row)
        EXPECT_TRUE (effectTable[row].second.endsWith (" [" + juce::String ((int) row + 1) + "]")) << effectTable[row].second;
}

// Twenty distinct numbers with smallest 0 and largest 19 can only be exactly 0 to 19.
TEST (EffectTable, EffectNumbersArePermutationOfZeroToNineteen)
{
    std::set<int> numbers;
    for (const auto& row : effectTable)
        numbers.insert (row.first);

    EXPECT_EQ (numbers.size(), 20u);
    EXPECT_EQ (*numbers.begin(), 0);
    EXPECT_EQ (*numbers.rbegin(), 19);
}

// The shared globals are checked as they start, which holds only while nothing earlier in the same
// process has changed them.
TEST (SharedState, StartsWithItsInitialValuesBeforeAnyWindowExists)
{
    EXPECT_TRUE (sourceImage.isNull());
    EXPECT_TRUE (effectImage.isNull());
    EXPECT_TRUE (resultImage.isNull());
    EXPECT_TRUE (thumbnailBase.isNull());
    EXPECT_EQ (intensity, 1.0f);
    EXPECT_EQ (selectedRow, -1);
    EXPECT_EQ (displayedEffectNumber, 0);
    EXPECT_TRUE (watermarkEnabled);
    EXPECT_FALSE (compareMode);
    EXPECT_FALSE (dragging);
    EXPECT_TRUE (cropRect.isEmpty());
    // Comparing with (0, 0, 0, 0) also pins the position, which isEmpty alone does not.
    EXPECT_EQ (cropRect, juce::Rectangle<int> (0, 0, 0, 0));
    EXPECT_TRUE (sendScreenshot);
    EXPECT_TRUE (watermarkPath.isEmpty());
    EXPECT_TRUE (watermarkPath.isUsingNonZeroWinding());
    EXPECT_EQ (aboutText, aboutTextData);
    EXPECT_FALSE (onRefreshThumbnails);
    EXPECT_FALSE (onShowSingleView);
    EXPECT_FALSE (onShowCompareViews);
    EXPECT_EQ (mainWindow, nullptr);
    EXPECT_EQ (effectLabel, nullptr);
    EXPECT_EQ (mainView, nullptr);
    EXPECT_EQ (compareLeftView, nullptr);
    EXPECT_EQ (compareRightView, nullptr);
    EXPECT_EQ (emailEditor, nullptr);
    EXPECT_EQ (nameEditor, nullptr);
    EXPECT_EQ (feedbackEditor, nullptr);
}
