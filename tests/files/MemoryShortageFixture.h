#pragma once
// The editor's real window content with little memory to spare: opening pictures, strength steps
// on a row, what the result views show, and the controls that say what they show.

#include "EditorContentFixture.h"
#include "ModalBoxAnswerer.h"

#include "editor/ImageFileActions.h"
#include "editor/MemoryShortage.h"
#include "editor/ThumbnailWithSlider.h"
#include "pictures/PictureMemory.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/AddressSpaceLimit.h"

// Same pixel storage, not merely equal pixels: nothing was replaced.
inline bool samePicture (const juce::Image& a, const juce::Image& b)
{
    return a.getPixelData() == b.getPixelData();
}

// What the result views show, and the pictures behind them.
struct ShownResult
{
    juce::Image result, mainFull, mainShown, rightFull, rightShown;
};

inline ShownResult shownResult()
{
    return { resultImage, mainView->fullImage, mainView->getImage(), compareRightView->fullImage,
             compareRightView->getImage() };
}

inline void expectSameOnScreen (const ShownResult& before)
{
    const auto after = shownResult();
    EXPECT_TRUE (samePicture (after.result, before.result));
    EXPECT_TRUE (sameFormatAndPixels (after.mainFull, before.mainFull));
    EXPECT_TRUE (sameFormatAndPixels (after.mainShown, before.mainShown));
    EXPECT_TRUE (samePicture (after.rightFull, before.rightFull));
    EXPECT_TRUE (samePicture (after.rightShown, before.rightShown));
}

class RunningOutOfMemory : public EditorContentFixture
{
protected:
    void open (const char* name, const Bytes& bytes)
    {
        ModalBoxAnswerer user;
        ASSERT_EQ (openImageFile (scratch.write (name, bytes)), OpenOutcome::opened) << name;
    }

    void expectRefusedAsInvalid (const char* name, const Bytes& bytes)
    {
        ModalBoxAnswerer user;
        EXPECT_EQ (openImageFile (scratch.write (name, bytes)), OpenOutcome::invalid) << name;
    }

    // Four strength-slider steps on the selected row, as a drag that stops four times.
    void sliderSteps()
    {
        list().listBox.selectRow (2);
        runQueuedMessages();
        auto* row = slider (2);
        ASSERT_NE (row, nullptr);

        for (double value : { 3.0, 5.5, 7.0, 9.5 })
            row->slider.setValue (value, juce::sendNotificationSync);
    }

    ThumbnailWithSlider* slider (int row)
    {
        return dynamic_cast<ThumbnailWithSlider*> (list().listBox.getComponentForRowNumber (row));
    }

    // Nothing is held for the open picture's size: every new picture of it needs memory new to the
    // process. (Making a picture of another large size gives the held blocks back.)
    static void giveBackHeldBlocks()
    {
        {
            const juce::Image otherSize (juce::Image::RGB, 1111, 999, false, PictureImageType());
        }
        ASSERT_EQ (PictureMemory::heldBytes(), 0u);
    }

    static Bytes truncated (Bytes bytes)
    {
        bytes.resize (bytes.size() / 2);
        return bytes;
    }
};

// The controls that say what the result shows: the list's row, the label, the row's slider.
struct Controls
{
    int listRow;                // -1: no row selected
    juce::String label;
    double sliderValue;         // -1: no slider
    juce::String percentage;
};

class ControlsWithoutMemory : public RunningOutOfMemory
{
protected:
    void SetUp() override
    {
        RunningOutOfMemory::SetUp();

        // On screen, the list paints its selected row into the label, as in the editor.
        content->addToDesktop (0);
        content->setVisible (true);
    }

    void TearDown() override
    {
        content->removeFromDesktop();
        RunningOutOfMemory::TearDown();
    }

    Controls controls()
    {
        const int row = list().listBox.getNumSelectedRows() > 0 ? list().listBox.getSelectedRow() : -1;
        auto* rowSlider = row >= 0 ? slider (row) : nullptr;
        return { row, effectLabel->getText(), rowSlider != nullptr ? rowSlider->slider.getValue() : -1.0,
                 rowSlider != nullptr ? rowSlider->percentLabel.getText() : juce::String() };
    }

    void expectControls (const Controls& expected)
    {
        const auto now = controls();
        EXPECT_EQ (now.listRow, expected.listRow);
        EXPECT_EQ (selectedRow, expected.listRow);
        EXPECT_EQ (now.label, expected.label);
        EXPECT_DOUBLE_EQ (now.sliderValue, expected.sliderValue);
        EXPECT_EQ (now.percentage, expected.percentage);
    }

    static void expectOneMemoryMessage (const ModalBoxAnswerer& user, const juce::String& title, const juce::String& message)
    {
        ASSERT_EQ (user.seen.size(), 1u);
        EXPECT_EQ (user.seen[0].title, title);
        EXPECT_TRUE (user.seen[0].accessibleText.contains (message)) << user.seen[0].accessibleText;
    }

    // The composition of `row`'s effect at `strength`, as the result must show it.
    static juce::Image expectedResult (int row, float strength)
    {
        const auto shown = resultImage;
        const auto effect = effectImage;
        effectImage = sourceImage.createCopy();
        applyEffect (effectImage, effectTable[(size_t) row].first);
        composeResult (strength);
        auto expected = resultImage;
        resultImage = shown;
        effectImage = effect;
        return expected;
    }
};

