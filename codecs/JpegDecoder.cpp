// JPEG decoding with libjpeg, with an error manager that really stops decoding on a fatal error
// and treats the warnings that mean lost picture data (a truncated file, a broken entropy-coded
// segment) as failures too. A progressive file with more scans than any encoder writes is refused
// from its markers before libjpeg sees it.

#include "FormatDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace
{
struct JpegErrorTrap
{
    jpeg_error_mgr manager;
    std::jmp_buf jumpBack;
};

[[noreturn]] void jumpOut (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrorTrap*> (info->err)->jumpBack, 1);
}

bool isDataLossWarning (int messageCode)
{
    switch (messageCode)
    {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_BOGUS_PROGRESSION:
            return true;
        default:
            return false;
    }
}

void onMessage (j_common_ptr info, int level)
{
    if (level < 0 && isDataLossWarning (info->err->msg_code))
        jumpOut (info);
}

void silentOutput (j_common_ptr) {}

// Creates the decompressor under the error manager's jump point: creating it allocates, and an
// allocation failure jumps back here. Holds no C++ objects.
bool createDecompressor (jpeg_decompress_struct& info, JpegErrorTrap& trap)
{
    if (setjmp (trap.jumpBack) != 0)
        return false;

    jpeg_create_decompress (&info);
    return true;
}

// A libjpeg decompressor with its error manager. It is destroyed with this object, whichever way
// the decoder is left: also when an exception (such as std::bad_alloc from the pixel allocation)
// passes through. Neither copied nor moved: libjpeg keeps pointers into it.
class JpegDecompressor
{
public:
    JpegDecompressor()
    {
        info.err = jpeg_std_error (&trap.manager);
        trap.manager.error_exit = jumpOut;
        trap.manager.emit_message = onMessage;
        trap.manager.output_message = silentOutput;
        created = createDecompressor (info, trap);
    }

    // Safe whether or not creating succeeded: libjpeg frees only what it allocated.
    ~JpegDecompressor() { jpeg_destroy_decompress (&info); }

    JpegDecompressor (const JpegDecompressor&) = delete;
    JpegDecompressor& operator= (const JpegDecompressor&) = delete;

    jpeg_decompress_struct info {};
    JpegErrorTrap trap {};
    bool created = false;
};

bool isStandaloneMarker (unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8); // TEM, RST0..RST7, SOI
}

// Counts the scans of a JPEG, as libjpeg will meet them: walks from marker to marker, skipping each
// marker segment by its length and each scan's entropy-coded data up to the next marker (a 0xff
// byte followed by one that is neither 0 nor 0xff), up to the end of the image or of the data.
// Stops counting once `limit` is passed. Costs one pass over the bytes, far less than decoding.
int countScans (const unsigned char* data, std::size_t numBytes, int limit)
{
    int scans = 0;
    std::size_t position = 2; // after the start-of-image marker

    while (position + 1 < numBytes && scans <= limit)
    {
        const auto* next = static_cast<const unsigned char*> (std::memchr (data + position, 0xff, numBytes - position));

        if (next == nullptr)
            break;

        position = (std::size_t) (next - data) + 1;

        if (position >= numBytes)
            break;

        const auto marker = data[position];

        if (marker == 0x00 || marker == 0xff)
            continue; // stuffed data byte or fill byte

        ++position;

        if (marker == 0xd9)
            break; // end of image

        if (isStandaloneMarker (marker))
            continue;

        if (position + 2 > numBytes)
            break;

        if (marker == 0xda)
            ++scans;

        position += ((std::size_t) data[position] << 8) | data[position + 1];
    }

    return scans;
}

// Reads the header and starts decompression into 8-bit RGB. Holds no C++ objects, so a jump out
// of libjpeg skips no destructor. Returns false on any error.
bool startDecompression (jpeg_decompress_struct& info, JpegErrorTrap& trap,
                         const unsigned char* data, std::size_t numBytes)
{
    if (setjmp (trap.jumpBack) != 0)
        return false;

    jpeg_mem_src (&info, data, (unsigned long) numBytes);

    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
        return false;

    info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions (&info);
    return true;
}

bool beginScanlines (jpeg_decompress_struct& info, JpegErrorTrap& trap)
{
    if (setjmp (trap.jumpBack) != 0)
        return false;

    return jpeg_start_decompress (&info) && info.output_components == 3;
}

// Decodes every scanline into `pixels` (an RGB picture of the output size), then reads to the end
// of the image so that a truncated tail is noticed.
bool readScanlines (jpeg_decompress_struct& info, JpegErrorTrap& trap,
                    juce::Image::BitmapData& pixels, JSAMPLE* rowBuffer)
{
    if (setjmp (trap.jumpBack) != 0)
        return false;

    for (int y = 0; y < pixels.height; ++y)
    {
        JSAMPROW row = rowBuffer;

        if (jpeg_read_scanlines (&info, &row, 1) != 1)
            return false;

        auto* dest = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width; ++x)
        {
            reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, rowBuffer[3 * x], rowBuffer[3 * x + 1],
                                                               rowBuffer[3 * x + 2]);
            dest += pixels.pixelStride;
        }
    }

    return jpeg_finish_decompress (&info) != 0;
}
// The refusal after libjpeg stopped: its own memory running out, or anything else wrong.
DecodedPicture refusedAfterError (const jpeg_decompress_struct& info)
{
    const bool outOfMemory = info.err->msg_code == JERR_OUT_OF_MEMORY;
    return PictureDecoders::refused (outOfMemory ? DecodedPicture::Refusal::outOfMemory
                                                 : DecodedPicture::Refusal::unreadable);
}
} // namespace

namespace PictureDecoders
{
bool looksLikeJpeg (const unsigned char* data, std::size_t numBytes)
{
    return numBytes >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

DecodedPicture decodeJpeg (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit)
{
    if (countScans (data, numBytes, PictureLimits::maxJpegScans) > PictureLimits::maxJpegScans)
        return refused (DecodedPicture::Refusal::unreadable);

    JpegDecompressor decompressor;
    auto& info = decompressor.info;

    if (! decompressor.created || ! startDecompression (info, decompressor.trap, data, numBytes))
        return refusedAfterError (info);

    const auto size = checkSize (info.output_width, info.output_height, pixelLimit);

    if (size != DecodedPicture::Refusal::none)
        return refused (size);

    if (! beginScanlines (info, decompressor.trap))
        return refusedAfterError (info);

    juce::Image decoded = allocatePicture (juce::Image::RGB, (int) info.output_width, (int) info.output_height);
    juce::HeapBlock<JSAMPLE, true> rowBuffer ((size_t) info.output_width * 3);
    bool complete = false;

    {
        juce::Image::BitmapData pixels (decoded, juce::Image::BitmapData::writeOnly);
        complete = readScanlines (info, decompressor.trap, pixels, rowBuffer.get());
    }

    return complete ? accepted (decoded) : refusedAfterError (info);
}
} // namespace PictureDecoders
