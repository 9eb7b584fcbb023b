#include "HeldColours.h"

#include <array>

namespace
{
// unpremultiplied[alpha][stored]: min (255, stored * 255 / alpha), and 0 for alpha 0.
const std::array<std::array<std::uint8_t, 256>, 256>& unpremultiplyTable()
{
    static const auto table = []
    {
        std::array<std::array<std::uint8_t, 256>, 256> t {};

        for (unsigned alpha = 1; alpha < 256; ++alpha)
            for (unsigned stored = 0; stored < 256; ++stored)
                t[alpha][stored] = (std::uint8_t) std::min (255u, stored * 255u / alpha);

        return t;
    }();

    return table;
}
} // namespace

bool allOpaque (const std::uint8_t* pixels, int count) noexcept
{
    unsigned all = 255;

    for (int i = 0; i < count; ++i)
        all &= pixels[4 * i + 3];

    return all == 255;
}

void unpremultiplyRun (const std::uint8_t* pixels, std::uint8_t* held, int count) noexcept
{
    const auto& table = unpremultiplyTable();

    for (int i = 0; i < count; ++i, pixels += 4, held += 4)
    {
        const auto& byStored = table[pixels[3]];
        held[0] = byStored[pixels[0]];
        held[1] = byStored[pixels[1]];
        held[2] = byStored[pixels[2]];
        held[3] = pixels[3];
    }
}

void premultiplyRunInto (const std::uint8_t* held, std::uint8_t* pixels, int count) noexcept
{
    for (int i = 0; i < count; ++i, pixels += 4, held += 4)
    {
        const unsigned alpha = pixels[3];

        for (int c = 0; c < 3; ++c)
            pixels[c] = alpha == 255 ? held[c] : (std::uint8_t) ((held[c] * alpha + 0x7fu) >> 8);
    }
}
