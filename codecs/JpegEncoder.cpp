#include "JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace
{
// The framework writes quality -1 as 0.85.
constexpr int defaultQuality = 85;

struct JpegErrorTrap
{
    jpeg_error_mgr manager;
    std::jmp_buf jumpBack;
};

[[noreturn]] void jumpOut (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrorTrap*> (info->err)->jumpBack, 1);
}

void silentMessage (j_common_ptr, int) {}
void silentOutput (j_common_ptr) {}

// The file grows in a vector; libjpeg fills the part after what it holds so far.
struct VectorDestination
{
    jpeg_destination_mgr manager;
    std::vector<std::uint8_t>* bytes;
    std::size_t written;

    static constexpr std::size_t firstSize = 1 << 16;

    static VectorDestination& of (j_compress_ptr info) { return *reinterpret_cast<VectorDestination*> (info->dest); }

    static void point (VectorDestination& d)
    {
        d.manager.next_output_byte = d.bytes->data() + d.written;
        d.manager.free_in_buffer = d.bytes->size() - d.written;
    }

    // Grows the vector to `size` bytes; a jump out of libjpeg's way when memory runs out.
    static void growTo (j_compress_ptr info, std::size_t size)
    {
        auto& d = of (info);
        bool grown = false;

        try
        {
            d.bytes->resize (size);
            grown = true;
        }
        catch (const std::bad_alloc&)
        {
        }

        if (! grown)
            ERREXIT1 (info, JERR_OUT_OF_MEMORY, 0);

        point (d);
    }

    static void start (j_compress_ptr info)
    {
        of (info).written = 0;
        growTo (info, firstSize);
    }

    static boolean emptied (j_compress_ptr info)
    {
        auto& d = of (info);
        d.written = d.bytes->size(); // libjpeg filled all of it
        growTo (info, d.bytes->size() * 2);
        return TRUE;
    }

    static void finish (j_compress_ptr info)
    {
        auto& d = of (info);
        d.bytes->resize (d.bytes->size() - d.manager.free_in_buffer); // shrinks: needs no memory
    }
};

// Reads row y of the picture into `row` as 8-bit R, G, B, as the framework's writer reads it.
void readRow (const juce::Image::BitmapData& pixels, int y, JSAMPLE* row)
{
    if (pixels.pixelFormat == juce::Image::RGB)
    {
        const auto* source = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width; ++x, source += pixels.pixelStride)
        {
            const auto* p = reinterpret_cast<const juce::PixelRGB*> (source);
            *row++ = p->getRed();
            *row++ = p->getGreen();
            *row++ = p->getBlue();
        }
        return;
    }

    for (int x = 0; x < pixels.width; ++x)
    {
        const auto colour = pixels.getPixelColour (x, y);
        *row++ = colour.getRed();
        *row++ = colour.getGreen();
        *row++ = colour.getBlue();
    }
}

// The whole compression under the error manager's jump point. Everything with a destructor lives in
// the caller, so a jump out of libjpeg skips none. False when libjpeg stopped.
bool compress (jpeg_compress_struct& info, JpegErrorTrap& trap, VectorDestination& destination,
               const juce::Image::BitmapData& pixels)
{
    if (setjmp (trap.jumpBack) != 0)
        return false;

    jpeg_create_compress (&info);
    info.dest = &destination.manager;

    // The framework's settings, in its order (jpeg_set_defaults resets some of them again).
    info.image_width = (JDIMENSION) pixels.width;
    info.image_height = (JDIMENSION) pixels.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    info.write_JFIF_header = 1;
    info.X_density = 72;
    info.Y_density = 72;
    jpeg_set_defaults (&info);
    info.dct_method = JDCT_FLOAT;
    info.optimize_coding = 1;
    jpeg_set_quality (&info, defaultQuality, TRUE);

    jpeg_start_compress (&info, TRUE);

    JSAMPARRAY row = (*info.mem->alloc_sarray) ((j_common_ptr) &info, JPOOL_IMAGE,
                                                (JDIMENSION) pixels.width * 3, 1);

    while (info.next_scanline < info.image_height)
    {
        readRow (pixels, (int) info.next_scanline, row[0]);
        jpeg_write_scanlines (&info, row, 1);
    }

    jpeg_finish_compress (&info);
    return true;
}
} // namespace

EncodedJpeg encodeJpegAtDefaultQuality (const juce::Image& picture)
{
    EncodedJpeg jpeg;

    if (! picture.isValid())
        return jpeg;

    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

    jpeg_compress_struct info {};
    JpegErrorTrap trap {};
    info.err = jpeg_std_error (&trap.manager);
    trap.manager.error_exit = jumpOut;
    trap.manager.emit_message = silentMessage;
    trap.manager.output_message = silentOutput;

    VectorDestination destination {};
    destination.bytes = &jpeg.bytes;
    destination.manager.init_destination = VectorDestination::start;
    destination.manager.empty_output_buffer = VectorDestination::emptied;
    destination.manager.term_destination = VectorDestination::finish;

    const bool complete = compress (info, trap, destination, pixels);
    jpeg_destroy_compress (&info); // safe whether or not creating it succeeded

    if (! complete)
    {
        jpeg.outOfMemory = trap.manager.msg_code == JERR_OUT_OF_MEMORY;
        jpeg.bytes = {};
    }

    return jpeg;
}
