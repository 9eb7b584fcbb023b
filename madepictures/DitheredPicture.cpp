/*
 * Reduces the enlarged small photo to a fixed 16-colour palette by Floyd-Steinberg error
 * diffusion, working in place on the picture's pixels through an OpenCV view. Rows go top to
 * bottom and pixels left to right. Each pixel takes the palette colour nearest its target value.
 * The difference is pushed onto the pixel to the right and the three below, held in two per-row
 * error buffers that are swapped after each row.
 */
#include "DitheredPicture.h"

#include "EnlargedPhotos.h"
#include "PictureMats.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
struct Colour
{
    // The fields are in the pixels' memory order (B, G, R), so each palette entry reads blue
    // first.
    int blue, green, red;
};

// The 16 colours of the classic PC palette.
constexpr std::array<Colour, 16> palette { { { 0, 0, 0 }, { 170, 0, 0 }, { 0, 170, 0 }, { 170, 170, 0 },
                                              { 0, 0, 170 }, { 170, 0, 170 }, { 0, 85, 170 }, { 170, 170, 170 },
                                              { 85, 85, 85 }, { 255, 85, 85 }, { 85, 255, 85 }, { 255, 255, 85 },
                                              { 85, 85, 255 }, { 255, 85, 255 }, { 85, 255, 255 }, { 255, 255, 255 } } };

const Colour& nearest (int blue, int green, int red)
{
    const auto distance = [&] (const Colour& c) {
        return (c.blue - blue) * (c.blue - blue) + (c.green - green) * (c.green - green) + (c.red - red) * (c.red - red);
    };
    // Uses squared Euclidean distance in B, G, R space; on a tie the earlier palette entry wins,
    // since min_element returns the first smallest.
    return *std::min_element (palette.begin(), palette.end(), [&] (const Colour& a, const Colour& b) { return distance (a) < distance (b); });
}
} // namespace

juce::Image makeDitheredPicture (int width, int height)
{
    auto picture = makeEnlargedSmallPhoto (width, height);
    auto pixels = matOf (picture);

    // The error still to be spread, per channel, on this row and the next (one pixel of margin each side).
    std::vector<int> thisRow ((std::size_t) (width + 2) * 3), nextRow (thisRow.size());

    for (int y = 0; y < height; ++y)
    {
        auto* p = pixels.ptr<std::uint8_t> (y);
        // This row's error buffer is cleared here and then filled while the current row is
        // processed.
        std::fill (nextRow.begin(), nextRow.end(), 0);

        for (int x = 0; x < width; ++x, p += 3)
        {
            int wanted[3];
            for (int c = 0; c < 3; ++c)
                wanted[c] = std::clamp (p[c] + thisRow[(std::size_t) (x + 1) * 3 + (std::size_t) c] / 16, 0, 255);

            const auto& chosen = nearest (wanted[0], wanted[1], wanted[2]);
            const int got[3] = { chosen.blue, chosen.green, chosen.red };

            for (int c = 0; c < 3; ++c)
            {
                const int error = wanted[c] - got[c];
                // The one-pixel margin at each end lets x - 1 at the left edge and x + 1 at the
                // right edge fall inside the buffers; error stored in the margins is never read.
                const auto at = [&] (int dx) { return (std::size_t) (x + 1 + dx) * 3 + (std::size_t) c; };
                thisRow[at (1)] += error * 7;
                nextRow[at (-1)] += error * 3;
                nextRow[at (0)] += error * 5;
                nextRow[at (1)] += error;
                p[c] = (std::uint8_t) got[c];
            }
        }

        // After the swap, the error gathered for the next row becomes current, and the old buffer
        // is cleared at the start of the next pass.
        std::swap (thisRow, nextRow);
    }

    return picture;
}
