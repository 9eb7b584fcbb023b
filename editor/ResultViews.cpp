#include "ResultViews.h"
#include "ZoomedImageComponent.h"

#include "../effects/Effects.h"
#include "pictures/WithinMemory.h"

namespace
{
bool isTableRow (int row)
{
    return row >= 0 && row < (int) effectTable.size();
}

bool selectedEffectHasNoPicture()
{
    return effectImage.isNull() && isTableRow (selectedRow);
}
} // namespace

bool composeAndShowResult (float strength)
{
    if (selectedEffectHasNoPicture() && ! makeEffectPicture (effectTable[(size_t) selectedRow].first))
        return false;

    const auto lastResult = resultImage;

    // composeResult and setFullImage change nothing when memory runs out inside them.
    if (! ranWithinMemory ([strength] { composeResult (strength); }))
        return false;

    if (! ranWithinMemory ([] { mainView->setFullImage (resultImage); }))
    {
        resultImage = lastResult;
        return false;
    }

    if (! ranWithinMemory ([] { compareRightView->setFullImage (resultImage); }))
    {
        // The main view's own copy of the last result is gone already; the last result itself
        // shows the same pixels and needs no memory.
        resultImage = lastResult;
        mainView->keepAndShow (lastResult, lastResult);
        return false;
    }

    shownRow = isTableRow (selectedRow) ? selectedRow : -1;
    shownIntensity = strength;
    return true;
}
