// The editor when memory is short: picture memory held for reuse goes back once no picture of its
// size is open, and a step that cannot get memory for its pictures leaves the editor as it was.

#include "MemoryShortageFixture.h"

#include <functional>

TEST_F (RunningOutOfMemory, HeldPictureMemoryGoesBackOnceNoPictureOfItsSizeIsOpen)
{
    const auto large = encodeJpeg (makeTestPicture (2400, 1800, 1));
    const auto otherLarge = encodeJpeg (makeTestPicture (3000, 2000, 2));
    const auto small = encodeJpeg (makeTestPicture (400, 300, 3));

    struct Sequence
    {
        const char* name;
        std::function<void()> run;
    };

    const std::vector<Sequence> sequences {
        { "a large picture, then a small one", [&]
          {
              open ("large.jpg", large);
              sliderSteps();
              ASSERT_GT (PictureMemory::heldBytes(), 0u) << "the steps reuse held blocks";
              open ("small.jpg", small);
              sliderSteps();
          } },
        { "a small picture, then a truncated large one", [&]
          {
              open ("small.jpg", small);
              expectRefusedAsInvalid ("truncated-large.jpg", truncated (otherLarge));
          } },
        { "a large picture, then a truncated one of another size, then a small one", [&]
          {
              open ("large.jpg", large);
              sliderSteps();
              expectRefusedAsInvalid ("truncated-large.jpg", truncated (otherLarge));
              sliderSteps();
              open ("small.jpg", small);
          } },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.name);
        sequence.run();
        EXPECT_EQ (PictureMemory::heldBytes(), 0u);
    }
}

TEST_F (RunningOutOfMemory, AStrengthStepOrWatermarkWithoutMemoryKeepsTheLastResultAndTheControlsThatDescribeIt)
{
    // 2000 x 1500 RGB: a result or a view's copy takes a 10 MB block (12 MB while it is mapped).
    open ("photo.jpg", encodeJpeg (makeTestPicture (2000, 1500, 4)));
    watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
    sliderSteps();
    auto* row = slider (2);
    ASSERT_NE (row, nullptr);

    struct Shortage
    {
        const char* name;
        std::size_t headroom;
    };

    const std::vector<Shortage> shortages {
        { "no memory for the result", megabytes (4) },
        { "memory for the result, none for the main view's copy", megabytes (15) },
        { "memory for the result and the main view's copy, none for the right view's", megabytes (26) },
    };

    double value = 1.0;

    for (const auto& shortage : shortages)
    {
        SCOPED_TRACE (shortage.name);
        giveBackHeldBlocks();
        const auto before = shownResult();
        const double strengthBefore = row->slider.getValue();
        const auto percentBefore = row->percentLabel.getText();
        const bool watermarkBefore = watermarkEnabled;
        ModalBoxAnswerer user;

        {
            const AddressSpaceLimit limit (shortage.headroom);
            ASSERT_TRUE (limit.active);
            row->slider.setValue (value, juce::sendNotificationSync);
            EXPECT_DOUBLE_EQ (row->slider.getValue(), strengthBefore) << "the knob goes back to the strength shown";
            EXPECT_EQ (row->percentLabel.getText(), percentBefore);
            EXPECT_FLOAT_EQ (intensity, (float) strengthBefore / 10.0f);

            content->leftPanel.watermarkToggle.setToggleState (! watermarkEnabled, juce::sendNotificationSync);
            EXPECT_EQ (content->leftPanel.watermarkToggle.getToggleState(), watermarkBefore);
            EXPECT_EQ (watermarkEnabled, watermarkBefore);
        }

        runQueuedMessages(); // the strength step's message
        expectSameOnScreen (before);
        // One message for each refused step, in whichever order the two boxes came up.
        juce::StringArray messages;

        for (const auto& box : user.seen)
        {
            EXPECT_EQ (box.title, MemoryShortageTexts::title);
            messages.add (box.accessibleText.fromFirstOccurrenceOf (". ", false, false));
        }

        messages.sort (false);
        EXPECT_EQ (messages, juce::StringArray (MemoryShortageTexts::applyEffectMessage, MemoryShortageTexts::watermarkMessage));

        // With memory back, the next step shows its strength.
        row->slider.setValue (value + 0.5, juce::sendNotificationSync);
        EXPECT_FALSE (samePicture (resultImage, before.result));
        EXPECT_TRUE (sameFormatAndPixels (mainView->fullImage, resultImage));
        EXPECT_TRUE (sameFormatAndPixels (compareRightView->fullImage, resultImage));
        value += 2.0;
    }
}

TEST_F (ControlsWithoutMemory, AnEffectChoiceWithoutMemoryIsRefusedInWordsAndTheControlsDescribeTheShownResult)
{
    open ("photo.jpg", encodeJpeg (makeTestPicture (2000, 1500, 5)));
    watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);

    struct Case
    {
        const char* name;
        bool rowChosenBefore;     // row 2 at 95 % on screen; otherwise the opened picture, no row chosen
        bool effectPictureFits;   // the new effect picture is made and only the result's copies fail
    };

    const std::vector<Case> cases {
        { "no row chosen yet, no memory for the effect picture", false, false },
        { "no row chosen yet, no memory for the result", false, true },
        { "a row at 95 %, no memory for the effect picture", true, false },
        { "a row at 95 %, no memory for the result", true, true },
    };

    constexpr int chosenRow = 5; // "Latte [6]"

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open ("photo.jpg", encodeJpeg (makeTestPicture (2000, 1500, 5)));

        if (c.rowChosenBefore)
            sliderSteps();

        runQueuedMessages();
        const Controls before = c.rowChosenBefore ? Controls { 2, "Effect: 3 / 20", 9.5, "95%" }
                                                  : Controls { -1, "Effect: 0 / 20", -1.0, "" };
        expectControls (before);
        giveBackHeldBlocks();
        const auto shown = shownResult();

        // While the shown effect picture is held here too, its memory cannot serve the new one.
        const auto heldEffect = c.effectPictureFits ? juce::Image() : effectImage;
        ModalBoxAnswerer user;

        {
            const AddressSpaceLimit limit (megabytes (4));
            ASSERT_TRUE (limit.active);
            list().listBox.selectRow (chosenRow);
            EXPECT_EQ (selectedRow, c.effectPictureFits ? chosenRow : before.listRow)
                << "a choice without an effect picture is taken back at once";
            runQueuedMessages(); // the new slider's first value
        }

        runQueuedMessages();
        expectSameOnScreen (shown);
        expectControls (before);
        EXPECT_FLOAT_EQ (intensity, c.rowChosenBefore ? 0.95f : 1.0f);
        expectOneMemoryMessage (user, MemoryShortageTexts::title, MemoryShortageTexts::applyEffectMessage);

        // With memory back, the shown row's next step shows its effect at the new strength, and a
        // new choice shows the chosen effect.
        if (c.rowChosenBefore)
        {
            slider (2)->slider.setValue (6.0, juce::sendNotificationSync);
            EXPECT_TRUE (sameFormatAndPixels (resultImage, expectedResult (2, 0.6f)));
        }

        list().listBox.selectRow (chosenRow);
        runQueuedMessages();
        expectControls ({ chosenRow, "Effect: 6 / 20", 10.0, "100%" });
        EXPECT_TRUE (sameFormatAndPixels (resultImage, expectedResult (chosenRow, 1.0f)));
        EXPECT_TRUE (sameFormatAndPixels (mainView->fullImage, resultImage));
        EXPECT_EQ (user.seen.size(), 1u);
    }
}

TEST_F (ControlsWithoutMemory, ADragWithoutMemoryIsRefusedOnceWhenTheKnobIsLetGo)
{
    // On screen, the slider composes at the window's frames while the knob is held.
    open ("photo.jpg", encodeJpeg (makeTestPicture (2000, 1500, 6)));
    sliderSteps();
    runQueuedMessages();
    auto* row = slider (2);
    ASSERT_NE (row, nullptr);
    giveBackHeldBlocks();
    const auto shown = shownResult();
    ModalBoxAnswerer user;
    auto& knob = row->slider;
    const int right = knob.getWidth() - 12;

    {
        const AddressSpaceLimit limit (megabytes (4));
        ASSERT_TRUE (limit.active);
        knob.mouseDown (mouseAt (knob, 12 + (right - 12) * 95 / 100, knob.getHeight() / 2));

        for (int percent : { 80, 60, 40, 30 })
        {
            knob.mouseDrag (mouseAt (knob, 12 + (right - 12) * percent / 100, knob.getHeight() / 2));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (60); // a few frames
        }

        EXPECT_TRUE (user.seen.empty()) << "nothing is said while the knob is held";
        EXPECT_LT (knob.getValue(), 4.0) << "the knob follows the pointer";
        knob.mouseUp (mouseAt (knob, 12 + (right - 12) * 30 / 100, knob.getHeight() / 2));
    }

    runQueuedMessages();
    expectSameOnScreen (shown);
    expectControls ({ 2, "Effect: 3 / 20", 9.5, "95%" });
    EXPECT_FLOAT_EQ (intensity, 0.95f);
    expectOneMemoryMessage (user, MemoryShortageTexts::title, MemoryShortageTexts::applyEffectMessage);
}

