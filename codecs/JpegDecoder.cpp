// JPEG decoding with libjpeg, with an error manager that really stops decoding on a fatal error
// and treats the warnings that mean lost picture data (a truncated file, a broken entropy-coded
// segment) as failures too.

#include "FormatDecoders.h"
#include "PictureDecoding.h"

#include <csetjmp>
#include <cstdio>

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
} // namespace

namespace PictureDecoders
{
bool looksLikeJpeg (const unsigned char* data, std::size_t numBytes)
{
    return numBytes >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

juce::Image decodeJpeg (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit)
{
    jpeg_decompress_struct info {};
    JpegErrorTrap trap {};
    info.err = jpeg_std_error (&trap.manager);
    trap.manager.error_exit = jumpOut;
    trap.manager.emit_message = onMessage;
    trap.manager.output_message = silentOutput;
    jpeg_create_decompress (&info);

    juce::Image picture;

    if (startDecompression (info, trap, data, numBytes)
        && sizeIsAcceptable (info.output_width, info.output_height, pixelLimit)
        && beginScanlines (info, trap))
    {
        juce::Image decoded = allocatePicture (juce::Image::RGB, (int) info.output_width, (int) info.output_height);
        juce::HeapBlock<JSAMPLE> rowBuffer ((size_t) info.output_width * 3);
        bool complete = false;

        if (decoded.isValid() && rowBuffer != nullptr)
        {
            juce::Image::BitmapData pixels (decoded, juce::Image::BitmapData::writeOnly);
            complete = readScanlines (info, trap, pixels, rowBuffer.get());
        }

        if (complete)
            picture = decoded;
    }

    jpeg_destroy_decompress (&info);
    return picture;
}
} // namespace PictureDecoders
