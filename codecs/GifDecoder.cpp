// GIF decoding: the first frame of the file, with its own or the global colour table and the
// transparent colour of the graphic control extension before it. Every read is bounds-checked; a
// frame whose compressed data ends before all its pixels are decoded is refused. Stray bytes
// between the blocks are passed over, as the framework's own loader does.

#include "FormatDecoders.h"

#include <array>
#include <vector>

namespace
{
class ByteReader
{
public:
    ByteReader (const unsigned char* d, std::size_t n) : data (d), size (n) {}

    bool read (unsigned char* dest, std::size_t count)
    {
        if (size - position < count)
            return false;

        for (std::size_t i = 0; i < count; ++i)
            dest[i] = data[position++];

        return true;
    }

    int readByte()
    {
        unsigned char b = 0;
        return read (&b, 1) ? b : -1;
    }

    bool skip (std::size_t count)
    {
        if (size - position < count)
            return false;

        position += count;
        return true;
    }

    // Appends the data of a chain of sub-blocks (each a length byte and that many bytes, ended by
    // a zero length) to `dest`, or just skips them when `dest` is null.
    bool readSubBlocks (std::vector<unsigned char>* dest)
    {
        for (;;)
        {
            const int length = readByte();

            if (length < 0)
                return false;
            if (length == 0)
                return true;
            if (size - position < (std::size_t) length)
                return false;

            if (dest != nullptr)
                dest->insert (dest->end(), data + position, data + position + length);

            position += (std::size_t) length;
        }
    }

private:
    const unsigned char* data;
    std::size_t size;
    std::size_t position = 0;
};

using Palette = std::array<juce::PixelARGB, 256>;

bool readPalette (ByteReader& reader, int flags, Palette& palette)
{
    if ((flags & 0x80) == 0)
        return true;

    const int numColours = 2 << (flags & 7);

    for (int i = 0; i < numColours; ++i)
    {
        unsigned char rgb[3];

        if (! reader.read (rgb, 3))
            return false;

        palette[(size_t) i].setARGB (0xff, rgb[0], rgb[1], rgb[2]);
    }

    return true;
}

// Decodes the LZW code stream of one frame into `indices` (width * height colour indices, in the
// order the rows are stored). False when the stream is malformed or ends before every pixel.
bool decodeLzw (const std::vector<unsigned char>& stream, int minimumCodeSize, std::vector<unsigned char>& indices)
{
    if (minimumCodeSize < 2 || minimumCodeSize > 8)
        return false;

    constexpr int maxCodes = 4096;
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;

    std::vector<int> prefix (maxCodes, -1);
    std::vector<unsigned char> suffix (maxCodes, 0), firstByte (maxCodes, 0), chain (maxCodes);

    for (int i = 0; i < clearCode; ++i)
        suffix[(size_t) i] = firstByte[(size_t) i] = (unsigned char) i;

    int codeSize = minimumCodeSize + 1;
    int nextCode = clearCode + 2;
    int previous = -1;
    std::size_t written = 0;
    std::size_t bitPosition = 0;
    const std::size_t totalBits = stream.size() * 8;

    while (written < indices.size())
    {
        if (bitPosition + (std::size_t) codeSize > totalBits)
            return false;

        int code = 0;

        for (int bit = 0; bit < codeSize; ++bit, ++bitPosition)
            code |= ((stream[bitPosition >> 3] >> (bitPosition & 7)) & 1) << bit;

        if (code == clearCode)
        {
            codeSize = minimumCodeSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }

        if (code == endCode)
            return false;

        if (previous < 0)
        {
            if (code >= clearCode)
                return false;

            indices[written++] = (unsigned char) code;
            previous = code;
            continue;
        }

        if (code > nextCode || (code == nextCode && nextCode >= maxCodes))
            return false;

        // The new table entry is the previous string followed by the first byte of this one.
        const unsigned char first = code == nextCode ? firstByte[(size_t) previous] : firstByte[(size_t) code];

        if (nextCode < maxCodes)
        {
            prefix[(size_t) nextCode] = previous;
            suffix[(size_t) nextCode] = first;
            firstByte[(size_t) nextCode] = firstByte[(size_t) previous];
            ++nextCode;

            if (nextCode == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }

        int length = 0;

        for (int c = code; c >= 0; c = prefix[(size_t) c])
            chain[(size_t) length++] = suffix[(size_t) c];

        while (length > 0 && written < indices.size())
            indices[written++] = chain[(size_t) --length];

        previous = code;
    }

    return true;
}

// The stored row that holds picture row order position `n` of an interlaced frame.
int interlacedRow (int n, int height)
{
    constexpr int starts[] = { 0, 4, 2, 1 };
    constexpr int steps[] = { 8, 8, 4, 2 };

    for (int pass = 0; pass < 4; ++pass)
    {
        const int rowsInPass = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;

        if (n < rowsInPass)
            return starts[pass] + n * steps[pass];

        n -= rowsInPass;
    }

    return 0;
}

juce::Image toPicture (const std::vector<unsigned char>& indices, int width, int height, bool interlaced,
                       Palette palette, int transparentIndex)
{
    const bool hasAlpha = transparentIndex >= 0;

    if (hasAlpha)
        palette[(size_t) transparentIndex].setARGB (0, 0, 0, 0);

    auto picture = PictureDecoders::allocatePicture (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height);

    if (! picture.isValid())
        return {};

    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

    for (int stored = 0; stored < height; ++stored)
    {
        const int y = interlaced ? interlacedRow (stored, height) : stored;
        const auto* src = indices.data() + (std::size_t) stored * (std::size_t) width;
        auto* dest = pixels.getLinePointer (y);

        for (int x = 0; x < width; ++x, dest += pixels.pixelStride)
        {
            const auto& colour = palette[src[x]];

            if (hasAlpha)
                reinterpret_cast<juce::PixelARGB*> (dest)->set (colour);
            else
                reinterpret_cast<juce::PixelRGB*> (dest)->set (colour);
        }
    }

    return picture;
}
} // namespace

namespace PictureDecoders
{
bool looksLikeGif (const unsigned char* data, std::size_t numBytes)
{
    return numBytes >= 4 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8';
}

DecodedPicture decodeGif (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit)
{
    constexpr auto unreadable = DecodedPicture::Refusal::unreadable;
    ByteReader reader (data, numBytes);
    unsigned char header[13];

    if (! reader.read (header, sizeof (header))
        || (juce::String::fromUTF8 ((const char*) header, 6) != "GIF87a"
            && juce::String::fromUTF8 ((const char*) header, 6) != "GIF89a"))
        return refused (unreadable);

    Palette globalPalette;
    globalPalette.fill (juce::PixelARGB (0xff, 0, 0, 0));

    if (! readPalette (reader, header[10], globalPalette))
        return refused (unreadable);

    int transparentIndex = -1;

    for (;;)
    {
        const int introducer = reader.readByte();

        if (introducer < 0 || introducer == ';')
            return refused (unreadable); // the end of the data or the trailer: no frame to show

        if (introducer == '!')
        {
            const int label = reader.readByte();
            std::vector<unsigned char> extension;

            if (label < 0 || ! reader.readSubBlocks (&extension))
                return refused (unreadable);

            if (label == 0xf9 && extension.size() >= 4)
                transparentIndex = (extension[0] & 1) != 0 ? extension[3] : -1;

            continue;
        }

        if (introducer != ',')
            continue; // a stray byte between blocks

        unsigned char descriptor[9];

        if (! reader.read (descriptor, sizeof (descriptor)))
            return refused (unreadable);

        const int width = descriptor[4] | (descriptor[5] << 8);
        const int height = descriptor[6] | (descriptor[7] << 8);
        const int flags = descriptor[8];
        const auto size = checkSize (width, height, pixelLimit);

        if (size != DecodedPicture::Refusal::none)
            return refused (size);

        Palette palette = globalPalette;

        if (! readPalette (reader, flags, palette))
            return refused (unreadable);

        const int minimumCodeSize = reader.readByte();
        std::vector<unsigned char> stream;

        if (minimumCodeSize < 0 || ! reader.readSubBlocks (&stream))
            return refused (unreadable);

        std::vector<unsigned char> indices ((std::size_t) width * (std::size_t) height);

        if (! decodeLzw (stream, minimumCodeSize, indices))
            return refused (unreadable);

        return accepted (toPicture (indices, width, height, (flags & 0x40) != 0, palette, transparentIndex));
    }
}
} // namespace PictureDecoders
