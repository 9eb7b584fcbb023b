// The PNG writer handing a file to a sink (the file being written) while it still compresses the
// rest: the sink gets exactly the bytes of the file made in memory, in order, one call at a time;
// a sink that refuses stops the writer, and gets nothing more.

#include "PngFileChecks.h"
#include "PictureKinds.h"

#include "codecs/PngEncoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

namespace
{
// Keeps what it is handed; refuses the piece that would take it past `acceptBytes`, and notes
// any call after that, and any call made while another is still running.
class KeepingSink final : public PngFileSink
{
public:
    explicit KeepingSink (std::size_t accepted = SIZE_MAX) : acceptBytes (accepted) {}

    bool append (const std::uint8_t* data, std::size_t size) override
    {
        if (inCall.exchange (true))
            overlappingCalls = true;

        const bool taken = ! refused && bytes.size() + size <= acceptBytes;
        callsAfterRefusal += refused ? 1 : 0;
        refused = ! taken;

        if (taken)
            bytes.insert (bytes.end(), data, data + size);

        inCall = false;
        return taken;
    }

    Bytes bytes;
    bool refused = false, overlappingCalls = false;
    int callsAfterRefusal = 0;

private:
    const std::size_t acceptBytes;
    std::atomic<bool> inCall { false };
};
} // namespace

TEST (PngWriterHandingOver, TheSinkGetsTheBytesOfTheFileMadeInMemoryInOrderOneCallAtATime)
{
    for (const auto& kind : pictureKinds())
    {
        // Large enough for the bands to be compressed side by side.
        const auto picture = kind.make (std::max (1, kind.width / 6), std::max (1, kind.height / 6));

        for (const std::size_t bandBytes : { pngBandBytes, (std::size_t) 30000 })
        {
            SCOPED_TRACE (std::string (kind.name) + ", bands of " + std::to_string (bandBytes) + " bytes");
            KeepingSink sink;
            EXPECT_EQ (writePngInBands (picture, sink, bandBytes), PngWriteOutcome::written);
            EXPECT_FALSE (sink.overlappingCalls);
            EXPECT_TRUE (sink.bytes == encodedInBands (picture, bandBytes));
        }
    }
}

TEST (PngWriterHandingOver, ASinkThatRefusesStopsTheWriterAndGetsNothingMore)
{
    const auto& kind = pictureKinds().front();
    const auto picture = kind.make (kind.width / 6, kind.height / 6);
    const auto whole = encodedInBands (picture, 30000);
    ASSERT_GT (whole.size(), 100000u);

    struct Refusal
    {
        const char* where;
        std::size_t acceptedBytes;
    };

    const Refusal refusals[] {
        { "the signature and header", 10 },
        { "a chunk's header", 33 + 4 },
        { "the middle of the bands", whole.size() / 2 },
        { "the end of the file", whole.size() - 1 },
    };

    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.where);
        KeepingSink sink (refusal.acceptedBytes);
        EXPECT_EQ (writePngInBands (picture, sink, 30000), PngWriteOutcome::sinkRefused);
        EXPECT_TRUE (sink.refused);
        EXPECT_EQ (sink.callsAfterRefusal, 0);
        EXPECT_TRUE (std::equal (sink.bytes.begin(), sink.bytes.end(), whole.begin())) << "what went was the file's start";
    }
}

TEST (PngWriterHandingOver, ANullPictureHandsOverNothing)
{
    KeepingSink sink;
    EXPECT_EQ (writePngInBands (juce::Image(), sink), PngWriteOutcome::failed);
    EXPECT_TRUE (sink.bytes.empty());
}
