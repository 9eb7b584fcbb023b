/*
 * Supplies test pictures and their encoded bytes: a private folder that tests write files into,
 * pictures with pixels computed from their coordinates, and encoders for PNG, JPEG and GIF. PNG
 * and JPEG bytes come from the framework's encoders through one shared helper, while the GIF
 * writer builds the file byte by byte with a literal-only LZW stream. A PNG header can be
 * rewritten afterwards to claim any size, with its checksum recomputed. The comparison helpers at
 * the end read pixels back, either as colours or as raw rows.
 */
#include "PictureFiles.h"

#include "../support/UniqueTempFolder.h"

#include <cstdlib>

ScratchFolder::ScratchFolder()
    : folder (makeUniqueTempFolder ("picture-files-test"))
{
}

ScratchFolder::~ScratchFolder()
{
    // A test may already have removed the folder, or its creation may have failed, so there is
    // nothing to clean.
    if (! folder.isDirectory())
        return;

    // A test may have made a sub-folder read-only; make everything writable again first.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findDirectories))
        entry.getFile().setReadOnly (false, false);

    // The folder itself may have been made read-only by a test too, and the recursive delete needs
    // it writable.
    folder.setReadOnly (false, false);
    folder.deleteRecursively();
}

juce::File ScratchFolder::write (const juce::String& relativePath, const Bytes& bytes) const
{
    auto target = file (relativePath);
    target.getParentDirectory().createDirectory();
    // juce::FileOutputStream writes after any bytes an existing file already holds, so an old file
    // of this name is removed first.
    target.deleteFile();

    // Written in place: no temporary file and no rename, so that a test watching the system calls
    // sees only the ones the code under test makes.
    juce::FileOutputStream stream (target);
    // An empty Bytes skips the write, leaving only what the stream's opening made of the file.
    if (! bytes.empty())
        stream.write (bytes.data(), bytes.size());

    return target;
}

juce::Image makeTestPicture (int width, int height, int seed)
{
    juce::Image picture (juce::Image::RGB, width, height, false);

    // Red ramps from 0 to 255 across the width, green from 0 to 255 down the height, and blue
    // changes with `seed` and the 8 x 8 tile. For example, at width 256 and x = 255 red is 255,
    // and with seed 1 at (8, 0) blue is (97 + 40) & 0xff = 137. The jmax keeps a 1-pixel-wide or
    // 1-pixel-high picture from dividing by zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) ((x * 255) / juce::jmax (1, width - 1)),
                                                    (juce::uint8) ((y * 255) / juce::jmax (1, height - 1)),
                                                    (juce::uint8) ((seed * 97 + (x / 8 + y / 8) * 40) & 0xff)));

    return picture;
}

namespace
{
Bytes encodeWith (juce::ImageFileFormat& format, const juce::Image& picture)
{
    juce::MemoryOutputStream stream;
    // The encoder's success flag is not looked at, so the result is whatever bytes the stream
    // holds.
    format.writeImageToStream (picture, stream);
    const auto* data = static_cast<const std::uint8_t*> (stream.getData());
    return Bytes (data, data + stream.getDataSize());
}

// GIF stores its 16-bit fields least significant byte first, e.g. 300 becomes 0x2c, 0x01.
void putShort (Bytes& out, int value)
{
    out.push_back ((std::uint8_t) (value & 0xff));
    out.push_back ((std::uint8_t) ((value >> 8) & 0xff));
}

// Literal-only LZW with a fixed 9-bit code size: a clear code before every run of 200 literals
// keeps the decoder's table from growing to 512 entries.
Bytes literalCodeStream (const std::vector<std::uint8_t>& indices)
{
    std::vector<int> codes;

    for (std::size_t i = 0; i < indices.size(); ++i)
    {
        // With a minimum code size of 8, code 256 is the clear code and 257 ends the stream. Each
        // code after the first adds a table entry from 258 upward, so 200 literals reach at most
        // about 457 entries. That stays below 512, so the decoder never widens its codes past 9
        // bits.
        if (i % 200 == 0)
            codes.push_back (256);
        codes.push_back (indices[i]);
    }

    codes.push_back (257);

    Bytes packed;
    std::uint32_t bits = 0;
    int bitCount = 0;

    for (int code : codes)
    {
        // Codes are packed least significant bit first, and each full byte is moved out as soon as
        // it is complete.
        bits |= (std::uint32_t) code << bitCount;
        bitCount += 9;

        while (bitCount >= 8)
        {
            packed.push_back ((std::uint8_t) (bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    }

    // Any remaining bits of the last code are flushed into a final, partly filled byte.
    if (bitCount > 0)
        packed.push_back ((std::uint8_t) bits);

    return packed;
}
} // namespace

Bytes encodePng (const juce::Image& picture)
{
    juce::PNGImageFormat format;
    return encodeWith (format, picture);
}

Bytes encodeJpeg (const juce::Image& picture)
{
    juce::JPEGImageFormat format;
    return encodeWith (format, picture);
}

Bytes encodeGif (int width, int height, const std::vector<juce::PixelARGB>& palette,
                 const std::vector<std::uint8_t>& indices, int transparentIndex, bool interlaced)
{
    Bytes out { 'G', 'I', 'F', '8', '9', 'a' };
    putShort (out, width);
    putShort (out, height);
    out.push_back (0xf7); // global colour table of 256 entries
    out.push_back (0);
    out.push_back (0);

    for (int i = 0; i < 256; ++i)
    {
        // Palette entries beyond the ones given are filled with opaque black, so the table always
        // has 256 entries.
        const auto colour = i < (int) palette.size() ? palette[(size_t) i] : juce::PixelARGB (0xff, 0, 0, 0);
        out.insert (out.end(), { colour.getRed(), colour.getGreen(), colour.getBlue() });
    }

    // The graphic control extension is written only when a transparent index is asked for.
    if (transparentIndex >= 0)
        out.insert (out.end(), { 0x21, 0xf9, 4, 1, 0, 0, (std::uint8_t) transparentIndex, 0 });

    // The image descriptor covers the whole canvas from (0, 0). Its flag byte sets only the
    // interlace bit and adds no local colour table.
    out.push_back (',');
    putShort (out, 0);
    putShort (out, 0);
    putShort (out, width);
    putShort (out, height);
    out.push_back (interlaced ? 0x40 : 0);

    std::vector<std::uint8_t> stored;

    if (interlaced)
    {
        // Rows are stored in GIF's four interlace passes. For a height of 10 the order is rows 0
        // and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
        const int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };

        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < height; y += steps[pass])
                stored.insert (stored.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
    }
    else
    {
        stored = indices;
    }

    out.push_back (8); // minimum code size
    const auto stream = literalCodeStream (stored);

    // The code stream is split into sub-blocks of at most 255 bytes, each led by its length.
    for (std::size_t pos = 0; pos < stream.size(); pos += 255)
    {
        const auto length = std::min<std::size_t> (255, stream.size() - pos);
        out.push_back ((std::uint8_t) length);
        out.insert (out.end(), stream.begin() + (long) pos, stream.begin() + (long) (pos + length));
    }

    // A zero-length block ends the image data, and ';' ends the file.
    out.push_back (0);
    out.push_back (';');
    return out;
}

namespace
{
std::uint32_t crc32Of (const std::uint8_t* data, std::size_t size)
{
    // This is the bitwise CRC-32 that PNG chunks carry. The mask 0u - (crc & 1u) is all ones only
    // when the low bit is set, so the polynomial is XORed in without a branch.
    std::uint32_t crc = 0xffffffffu;

    for (std::size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    return ~crc;
}

void putBigEndian (Bytes& bytes, std::size_t at, std::uint32_t value)
{
    // PNG stores integers most significant byte first.
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t) i] = (std::uint8_t) (value >> (24 - 8 * i));
}
} // namespace

Bytes pngClaimingSize (std::uint32_t width, std::uint32_t height)
{
    auto png = encodePng (makeTestPicture (16, 16));
    // After the 8-byte signature come the IHDR chunk's length (bytes 8 to 11), its type (12 to 15)
    // and then its data: width at 16 and height at 20. The checksum covers the 4 type bytes and 13
    // data bytes, 17 in all, and sits right after them at 29.
    putBigEndian (png, 16, width);
    putBigEndian (png, 20, height);
    putBigEndian (png, 29, crc32Of (png.data() + 12, 17)); // the IHDR chunk's checksum
    return png;
}

Bytes readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

Bytes textBytes (const char* text)
{
    return Bytes (text, text + std::strlen (text));
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    // For pictures of the same size this yields a value from 0 to 255, and identical pictures give
    // 0.
    if (a.isNull() || b.isNull() || a.getBounds() != b.getBounds())
        return -1;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()));
            largest = juce::jmax (largest, std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
        }
    }

    return largest;
}

double meanChannelDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.isNull() || b.isNull() || a.getBounds() != b.getBounds())
        return -1.0;

    double sum = 0.0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // Alpha is left out here, unlike in largestChannelDifference.
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                 + std::abs (p.getBlue() - q.getBlue());
        }
    }

    // Each pixel adds three channel differences, so dividing by 3 * width * height gives the mean
    // per channel, from 0 to 255.
    return sum / (3.0 * a.getWidth() * a.getHeight());
}

bool sameFormatAndPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.isNull() || b.isNull() || a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);

    // Only width * pixelStride bytes of each row are compared, so any padding past the last pixel
    // of a line is never read.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;

    return true;
}
