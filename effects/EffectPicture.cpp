// makeEffectPicture: the effect picture of a chosen effect, or none when memory runs out.
#include "Effects.h"
#include "pictures/WithinMemory.h"

bool makeEffectPicture (int effectNumber)
{
    effectImage = {}; // the previous effect's memory can serve the new picture

    juce::Image effect;
    const bool made = ranWithinMemory ([&effect, effectNumber]
    {
        effect = sourceImage.createCopy();
        applyEffect (effect, effectNumber);
    });

    if (made)
        effectImage = effect;

    return made;
}
