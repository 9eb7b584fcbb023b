#pragma once
// Puts the program-wide state back to its start-up values, so that each test begins from a clean slate.

#include "effects/Effects.h"

inline void resetSharedState()
{
    sourceImage = {};
    effectImage = {};
    resultImage = {};
    thumbnailBase = {};
    intensity = 1.0f;
    compositionPending = false;
    selectedRow = -1;
    shownRow = -1;
    shownIntensity = 1.0f;
    displayedEffectNumber = 0;
    watermarkEnabled = true;
    compareMode = false;
    dragging = false;
    cropRect = {};
    watermarkPath.clear();
    onRefreshThumbnails = nullptr;
    onShowSingleView = nullptr;
    onShowCompareViews = nullptr;
    mainWindow = nullptr;
    effectLabel = nullptr;
    mainView = nullptr;
    compareLeftView = nullptr;
    compareRightView = nullptr;
}
