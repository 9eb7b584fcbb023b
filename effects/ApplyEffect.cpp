// applyEffect: the twenty effects as a table of steps, each run by one kernel of its kind.
#include "Effects.h"
#include "ColourKernels.h"

namespace
{
struct EffectSteps
{
    enum class Kind { colourFormula, toneCurves, sketch } kind;
    int curveSet; // the curve set that follows (or, for toneCurves, is) the effect; -1 for none
};

constexpr int numEffects = 20;

const EffectSteps effectSteps[numEffects] = {
    /* 0 .. 11: double-precision colour formulas */
    { EffectSteps::Kind::colourFormula, -1 }, { EffectSteps::Kind::colourFormula, -1 },
    { EffectSteps::Kind::colourFormula, -1 }, { EffectSteps::Kind::colourFormula, -1 },
    { EffectSteps::Kind::colourFormula, -1 }, { EffectSteps::Kind::colourFormula, -1 },
    { EffectSteps::Kind::colourFormula, -1 }, { EffectSteps::Kind::colourFormula, -1 },
    { EffectSteps::Kind::colourFormula, -1 }, { EffectSteps::Kind::colourFormula, -1 },
    { EffectSteps::Kind::colourFormula, -1 }, { EffectSteps::Kind::colourFormula, -1 },
    /* 12 */ { EffectSteps::Kind::toneCurves, curveSet12 },
    /* 13 */ { EffectSteps::Kind::toneCurves, curveSet13 },
    /* 14 */ { EffectSteps::Kind::toneCurves, curveSet14 },
    /* 15 */ { EffectSteps::Kind::sketch, -1 },
    /* 16 */ { EffectSteps::Kind::sketch, curveSet13 },
    /* 17 */ { EffectSteps::Kind::sketch, curveSet17 },
    /* 18 */ { EffectSteps::Kind::sketch, curveSet12 },
    /* 19 */ { EffectSteps::Kind::sketch, curveSet14 },
};
} // namespace

void applyEffect (juce::Image& image, int effectNumber)
{
    if (! image.isValid() || (image.getFormat() != juce::Image::RGB && image.getFormat() != juce::Image::ARGB))
        return;

    const int width = image.getWidth(), height = image.getHeight();
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);

    if ((unsigned) effectNumber >= (unsigned) numEffects)
        return;

    const auto& steps = effectSteps[effectNumber];

    switch (steps.kind)
    {
        case EffectSteps::Kind::colourFormula:
            applyColourFormula (bitmap, width, height, effectNumber);
            break;

        case EffectSteps::Kind::toneCurves:
            mapChannels (bitmap, width, height, tablesForCurveSet ((CurveSetId) steps.curveSet));
            break;

        case EffectSteps::Kind::sketch:
            // The sketch writes its grey values through the following curve set in the same pass,
            // which gives the bytes that the sketch and then the curves would.
            drawPencilSketch (image, steps.curveSet < 0 ? greyTables() : tablesForCurveSet ((CurveSetId) steps.curveSet));
            break;
    }
}
