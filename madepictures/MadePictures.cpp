/*
 * Makes two test pictures, one pixel by pixel and one with JUCE drawing. makePhotoLikePicture
 * computes smooth per-channel gradients, replaces them with shaded discs, darkens a grid of tiles
 * and adds uniform noise of up to ±10 per channel. Its NoiseSource starts fresh on each call, so
 * the output repeats exactly. makeGraphicPicture fills a diagonal gradient, then draws three flat
 * shapes and a fan of black lines.
 */
#include "MadePictures.h"

#include "NoiseSource.h"

#include <cmath>
#include <cstdint>

// Sky-like and ground-like gradients, a few sharp-edged discs and bars, and noise on every channel.
juce::Image makePhotoLikePicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    NoiseSource noise;

    struct Disc
    {
        float cx, cy, radius;
        int blue, green, red;
    };
    // Centres are fractions of the width and height, and each radius is a fraction of the height;
    // colours are in B, G, R order as stored.
    const Disc discs[] = { { 0.30f, 0.40f, 0.12f, 40, 90, 200 }, { 0.70f, 0.55f, 0.20f, 180, 160, 60 },
                           { 0.55f, 0.25f, 0.06f, 30, 220, 240 } };

    for (int y = 0; y < height; ++y)
    {
        auto* row = pixels.getLinePointer (y);
        const float fy = (float) y / (float) height;

        for (int x = 0; x < width; ++x)
        {
            const float fx = (float) x / (float) width;
            float blue = 200.0f - 120.0f * fy + 30.0f * std::sin (fx * 6.0f);
            float green = 120.0f + 80.0f * fx * (1.0f - fy);
            float red = 60.0f + 150.0f * fy * fy;

            for (const auto& d : discs)
            {
                const float dx = (fx - d.cx) * (float) width, dy = (fy - d.cy) * (float) height;
                const float r = d.radius * (float) height;

                // Where discs overlap, a later disc in the list overwrites an earlier one.
                if (dx * dx + dy * dy < r * r)
                {
                    // The shade runs from about 0.57 at the upper left of a disc to 0.93 at its
                    // lower right, since (dx + dy) / 2r stays within about ±0.71.
                    const float shade = 0.75f + 0.25f * (dx + dy) / (2.0f * r);
                    blue = (float) d.blue * shade;
                    green = (float) d.green * shade;
                    red = (float) d.red * shade;
                }
            }

            // Tiles 400 pixels wide and 300 high whose column plus row index is a multiple of 7
            // are darkened to 30 percent. For example, x 0 to 399 with y 0 to 299 (0 + 0) is dark,
            // and so is x 2800 to 3199 on the same rows (7 + 0).
            if (((x / 400) + (y / 300)) % 7 == 0) // dark window frames: hard vertical and horizontal edges
                blue *= 0.3f, green *= 0.3f, red *= 0.3f;

            // The pixel stride comes from BitmapData rather than a fixed 3, since the image type
            // decides the layout.
            auto* p = row + x * pixels.pixelStride;
            // Noise is added after the value is truncated to an integer, and the sum is then
            // clipped to 0 to 255.
            p[0] = (std::uint8_t) juce::jlimit (0, 255, (int) blue + noise.next (10));
            p[1] = (std::uint8_t) juce::jlimit (0, 255, (int) green + noise.next (10));
            p[2] = (std::uint8_t) juce::jlimit (0, 255, (int) red + noise.next (10));
        }
    }

    return picture;
}

juce::Image makeGraphicPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    juce::Graphics g (picture);
    const auto w = (float) width, h = (float) height;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203a6c), 0.0f, 0.0f, juce::Colour (0xfff0a040), w, h, false));
    g.fillAll();

    g.setColour (juce::Colours::white);
    g.fillEllipse (0.10f * w, 0.15f * h, 0.30f * w, 0.40f * h);
    g.setColour (juce::Colour (0xff2e7d32));
    g.fillRect (0.50f * w, 0.50f * h, 0.35f * w, 0.30f * h);
    g.setColour (juce::Colour (0xffc62828));
    g.fillRoundedRectangle (0.30f * w, 0.65f * h, 0.15f * w, 0.25f * h, 0.02f * w);

    g.setColour (juce::Colours::black);
    // Draws 41 diagonals, each from a height on the left edge to its mirror on the right so they
    // all cross at the centre, and 41 verticals that include both edges.
    for (int i = 0; i <= 40; ++i)
    {
        const auto t = (float) i / 40.0f;
        g.drawLine (0.0f, t * h, w, (1.0f - t) * h, 2.0f);
        g.drawLine (t * w, 0.0f, t * w, h, 1.0f);
    }

    return picture;
}
