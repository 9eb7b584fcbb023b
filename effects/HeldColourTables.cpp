// Lookup tables that apply a per-channel map to the colour an ARGB pixel holds.
#include "ColourKernels.h"
#include "HeldColours.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
std::unique_ptr<HeldColourTables> makeHeldColourTables (const ChannelTables& tables)
{
    auto held = std::make_unique<HeldColourTables>();
    std::uint8_t stored[4 * 256], colours[4 * 256];

    for (int alpha = 0; alpha < 256; ++alpha)
    {
        // Every stored byte at this alpha, unpremultiplied, mapped, and premultiplied again.
        for (int k = 0; k < 256; ++k)
        {
            stored[4 * k + blueByte] = stored[4 * k + greenByte] = stored[4 * k + redByte] = (std::uint8_t) k;
            stored[4 * k + alphaByte] = (std::uint8_t) alpha;
        }

        unpremultiplyRun (stored, colours, 256);

        for (int k = 0; k < 256; ++k)
            for (int c = 0; c < 3; ++c)
                colours[4 * k + c] = tables.byChannel[c][colours[4 * k + c]];

        premultiplyRunInto (colours, stored, 256);

        for (int k = 0; k < 256; ++k)
            for (int c = 0; c < 3; ++c)
                held->byChannel[c][alpha][k] = stored[4 * k + c];
    }

    return held;
}
} // namespace

const HeldColourTables& heldColourTablesFor (const ChannelTables& tables)
{
    // Made on first use for each set of tables and kept, found again by the tables' contents.
    struct Made
    {
        ChannelTables tables;
        std::unique_ptr<HeldColourTables> held;
    };

    static std::mutex lock;
    static std::vector<Made> made;

    const std::scoped_lock guard (lock);

    for (const auto& m : made)
        if (std::memcmp (&m.tables, &tables, sizeof (ChannelTables)) == 0)
            return *m.held;

    made.push_back ({ tables, makeHeldColourTables (tables) });
    return *made.back().held;
}
