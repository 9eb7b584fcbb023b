/*
 * Draws program-made test pictures with JUCE's Graphics: a mock desktop screenshot, a page of
 * text, black line art and a flat fill. Filler text comes from sentence, which strings random
 * words from a fixed list, and from drawTextLines, which stacks such lines down an area. Each
 * maker starts its own NoiseSource, so every run draws the same picture. The screenshot also
 * places the enlarged start-up photo in its middle.
 */
#include "DrawnPictures.h"

#include "EnlargedPhotos.h"
#include "NoiseSource.h"

#include <algorithm>

namespace
{
const char* const words[] = { "photo", "effect", "strength", "the", "of", "a", "picture", "light", "and", "colour",
                              "sketch", "pencil", "window", "save", "open", "with", "layers", "soft", "edge", "to",
                              "in", "is", "bright", "shadow", "tone", "curve", "detail", "contrast", "on", "file" };

// Lines of made-up sentences, `length` characters at most each.
juce::String sentence (NoiseSource& noise, int length)
{
    juce::String line;

    // Words are appended until the line reaches `length` and then cut to it, so the last word may
    // be cut short. About one word in nine ends with a full stop.
    while (line.length() < length)
        line << words[noise.nextBits() % (sizeof (words) / sizeof (words[0]))] << (noise.nextBits() % 9 == 0 ? ". " : " ");

    return line.substring (0, length);
}

void drawTextLines (juce::Graphics& g, juce::Rectangle<int> area, float size, NoiseSource& noise)
{
    g.setFont (juce::Font (size));
    const int lineHeight = (int) (size * 1.4f);
    // Characters per line are estimated from an average glyph width of 0.52 times the font size.
    // With 13-pixel type in a 300-pixel area that is 300 / 6.76, about 44 characters, and it is
    // never fewer than 1.
    const int characters = std::max (1, (int) ((float) area.getWidth() / (size * 0.52f)));

    for (int y = area.getY(); y + lineHeight <= area.getBottom(); y += lineHeight)
    {
        // About one line in seven ends a paragraph: it is a third as long and is followed by an
        // extra half line of space.
        const bool paragraphEnd = noise.nextBits() % 7 == 0;
        g.drawText (sentence (noise, paragraphEnd ? characters / 3 : characters), area.getX(), y, area.getWidth(),
                    lineHeight, juce::Justification::centredLeft, false);
        if (paragraphEnd)
            y += lineHeight / 2;
    }
}
} // namespace

juce::Image makeScreenshotPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, true);
    juce::Graphics g (picture);
    NoiseSource noise;

    g.fillAll (juce::Colour (0xff2b5f8a)); // the desktop
    // The window is inset by a thirtieth of the shorter side, so 1920 x 1080 gives a 36-pixel
    // desktop border.
    const auto window = picture.getBounds().reduced (std::min (width, height) / 30);
    // The removeFrom calls below carve `inside` up piece by piece while `window` keeps the whole
    // rectangle, so the order of the calls decides which strip each bar gets.
    auto inside = window;
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (window);

    g.setColour (juce::Colour (0xff3c3f41)); // title bar
    auto title = inside.removeFromTop (30);
    g.fillRect (title);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (15.0f));
    g.drawText ("Photos - holiday.jpg", title.reduced (10, 0), juce::Justification::centred, false);

    auto toolbar = inside.removeFromTop (40); // tool bar buttons
    g.setColour (juce::Colour (0xffdddddd));
    g.fillRect (toolbar);
    // Buttons are 90 pixels wide and placed every 100 pixels; a button is drawn only while the
    // whole of it fits before the bar's right end.
    for (int x = toolbar.getX() + 8; x + 90 < toolbar.getRight(); x += 100)
    {
        g.setColour (juce::Colour (0xfff8f8f8));
        g.fillRoundedRectangle ((float) x, (float) toolbar.getY() + 6, 90.0f, 28.0f, 4.0f);
        g.setColour (juce::Colour (0xff444444));
        g.drawRoundedRectangle ((float) x, (float) toolbar.getY() + 6, 90.0f, 28.0f, 4.0f, 1.0f);
        g.setFont (juce::Font (13.0f));
        g.drawText (sentence (noise, 8), x, toolbar.getY() + 6, 90, 28, juce::Justification::centred, false);
    }

    auto status = inside.removeFromBottom (24);
    g.setColour (juce::Colour (0xffd0d0d0));
    g.fillRect (status);
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (12.0f));
    g.drawText (sentence (noise, 60), status.reduced (8, 0), juce::Justification::centredLeft, false);

    // The side list takes a quarter of what is left, at most 260 pixels. The text panel then takes
    // a quarter of the remainder, at most 320 pixels, which leaves the middle for the photo.
    auto list = inside.removeFromLeft (std::min (260, inside.getWidth() / 4)); // side list, every other row shaded
    for (int y = list.getY(), row = 0; y + 22 <= list.getBottom(); y += 22, ++row)
    {
        g.setColour (row % 2 == 0 ? juce::Colour (0xfff4f4f4) : juce::Colour (0xffe4e8ee));
        g.fillRect (list.getX(), y, list.getWidth(), 22);
        g.setColour (juce::Colour (0xff222222));
        g.setFont (juce::Font (13.0f));
        g.drawText (sentence (noise, 24), list.getX() + 8, y, list.getWidth() - 16, 22, juce::Justification::centredLeft, false);
    }

    auto text = inside.removeFromRight (std::min (320, inside.getWidth() / 4)).reduced (10);
    g.setColour (juce::Colour (0xff111111));
    drawTextLines (g, text, 13.0f, noise);

    const auto photoArea = inside.reduced (12);
    // On small pictures the middle can shrink to nothing, and then no photo is drawn.
    if (! photoArea.isEmpty())
        g.drawImageAt (makeEnlargedStartupPhoto (photoArea.getWidth(), photoArea.getHeight()), photoArea.getX(), photoArea.getY());

    return picture;
}

juce::Image makeTextPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    juce::Graphics g (picture);
    NoiseSource noise;
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    // Margins are a tenth of each side, at most 40 pixels.
    drawTextLines (g, picture.getBounds().reduced (std::min (40, width / 10), std::min (40, height / 10)), 15.0f, noise);
    return picture;
}

juce::Image makeLineArtPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    juce::Graphics g (picture);
    NoiseSource noise;
    const auto w = (float) width, h = (float) height;
    // Gives a position from 0 up to just under `extent`, in steps of a ten-thousandth of it.
    const auto at = [&noise] (float extent) { return (float) (noise.nextBits() % 10000) / 10000.0f * extent; };

    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    // Draws about one shape per 40000 pixels, at least 4; 6000 x 4000 gives 600.
    const int shapes = std::max (4, (int) ((double) width * height / 40000.0));

    for (int i = 0; i < shapes; ++i)
    {
        const float thickness = 1.0f + (float) (noise.nextBits() % 3);

        // Every third shape is a circle; the rest are cubic curves with random ends and control
        // points.
        if (i % 3 == 0)
        {
            const float radius = 5.0f + at (std::min (w, h) / 8.0f);
            g.drawEllipse (at (w), at (h), radius, radius, thickness);
        }
        else
        {
            juce::Path curve;
            curve.startNewSubPath (at (w), at (h));
            curve.cubicTo (at (w), at (h), at (w), at (h), at (w), at (h));
            g.strokePath (curve, juce::PathStrokeType (thickness));
        }
    }

    // The hatching lines start every 6 pixels across the left 30 percent of the width at 70
    // percent of the height, and each runs at 45 degrees down to the bottom edge.
    for (float x = 0.0f; x < w * 0.3f; x += 6.0f) // hatching in one corner
        g.drawLine (x, h * 0.7f, x + h * 0.3f, h, 1.0f);

    return picture;
}

juce::Image makeFlatColourPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    picture.clear (picture.getBounds(), juce::Colour (0xff6a8caf));
    return picture;
}
