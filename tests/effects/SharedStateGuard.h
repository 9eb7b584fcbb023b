/*
 * SetUp copies the six shared globals into one Saved record and TearDown writes each back, so
 * tests derived from SharedStateTest may reassign them freely; loadWatermark's change also lasts
 * only until TearDown.
 */
#pragma once
// Saves the shared pictures, flags and watermark path a test changes and puts them back afterwards.

#include "effects/Effects.h"

#include <gtest/gtest.h>

class SharedStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = { sourceImage, effectImage, resultImage, thumbnailBase, watermarkPath, watermarkEnabled };
    }

    void TearDown() override
    {
        sourceImage = saved.source;
        effectImage = saved.effect;
        resultImage = saved.result;
        thumbnailBase = saved.thumbnail;
        watermarkPath = saved.watermark;
        watermarkEnabled = saved.watermarkOn;
    }

    static void loadWatermark()
    {
        // loadPathFromData appends to whatever the path already holds, so clearing first keeps the
        // outline from doubling.
        watermarkPath.clear();
        watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
    }

private:
    struct Saved
    {
        juce::Image source, effect, result, thumbnail;
        juce::Path watermark;
        bool watermarkOn = true;
    } saved;
};
