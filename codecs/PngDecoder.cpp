// PNG decoding with libpng. Errors jump back out of libpng through its own jump buffer; a file that
// ends early, a corrupt compressed stream or a bad checksum of a critical chunk is refused. The
// picture's size is checked as soon as the chunks before the picture data are read.

#include "FormatDecoders.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace
{
struct PngSource
{
    const unsigned char* data;
    std::size_t size;
    std::size_t position;
};

void readFromMemory (png_structp png, png_bytep dest, png_size_t length)
{
    auto* source = static_cast<PngSource*> (png_get_io_ptr (png));

    if (source->size - source->position < length)
        png_error (png, "file ends early");

    std::memcpy (dest, source->data + source->position, length);
    source->position += length;
}

// libpng's words when its own allocation or zlib's fails: "Out of memory", "insufficient memory".
[[noreturn]] void onError (png_structp png, png_const_charp message)
{
    if (auto* ranOutOfMemory = static_cast<bool*> (png_get_error_ptr (png)))
        *ranOutOfMemory = juce::String (message).containsIgnoreCase ("memory");

    png_longjmp (png, 1);
}

void onWarning (png_structp, png_const_charp) {}

struct PngHeader
{
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool hasTransparentColour = false;
    bool hasAlpha = false;
};

// Reads the chunks up to the picture data. No C++ objects live in this frame, so a jump out of
// libpng skips no destructor.
bool readHeader (png_structp png, png_infop info, PngHeader& header)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_info (png, info);
    png_get_IHDR (png, info, &header.width, &header.height, &header.bitDepth, &header.colourType,
                  nullptr, nullptr, nullptr);

    header.hasTransparentColour = png_get_valid (png, info, PNG_INFO_tRNS) != 0;
    header.hasAlpha = (header.colourType & PNG_COLOR_MASK_ALPHA) != 0 || header.hasTransparentColour;
    return true;
}

// Sets up conversion to 8-bit RGBA; libpng allocates its row buffers here, so this comes only
// after the size has been accepted.
bool setUpConversion (png_structp png, png_infop info, const PngHeader& header)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    if (header.bitDepth == 16)
        png_set_strip_16 (png);
    if (header.colourType == PNG_COLOR_TYPE_PALETTE || header.bitDepth < 8 || header.hasTransparentColour)
        png_set_expand (png);
    if (header.colourType == PNG_COLOR_TYPE_GRAY || header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);

    return png_get_rowbytes (png, info) == (png_size_t) header.width * 4;
}

bool readPixels (png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_image (png, rows);
    png_read_end (png, info);
    return true;
}

// libpng's read and info structures. Both are released with this object, whichever way the decoder
// is left: also when an exception (such as std::bad_alloc from a pixel allocation) passes through.
class PngReadStructs
{
public:
    PngReadStructs()
        : png (png_create_read_struct (PNG_LIBPNG_VER_STRING, &ranOutOfMemory, onError, onWarning)),
          info (png != nullptr ? png_create_info_struct (png) : nullptr)
    {
    }

    ~PngReadStructs()
    {
        if (png != nullptr)
            png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    }

    PngReadStructs (const PngReadStructs&) = delete;
    PngReadStructs& operator= (const PngReadStructs&) = delete;

    // Why libpng stopped, when it did: its own memory ran out (set before the jump back).
    DecodedPicture::Refusal refusal() const
    {
        return ranOutOfMemory ? DecodedPicture::Refusal::outOfMemory : DecodedPicture::Refusal::unreadable;
    }

    bool ranOutOfMemory = false;
    png_structp png;
    png_infop info;
};

juce::Image toPicture (const PngHeader& header, const std::vector<png_byte>& rgba)
{
    const int width = (int) header.width, height = (int) header.height;
    auto picture = PictureDecoders::allocatePicture (header.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height);

    if (! picture.isValid())
        return {};

    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* src = rgba.data() + (std::size_t) y * (std::size_t) width * 4;
        auto* dest = pixels.getLinePointer (y);

        for (int x = 0; x < width; ++x, src += 4, dest += pixels.pixelStride)
        {
            if (header.hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
                pixel->setARGB (src[3], src[0], src[1], src[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
            }
        }
    }

    return picture;
}
} // namespace

namespace PictureDecoders
{
bool looksLikePng (const unsigned char* data, std::size_t numBytes)
{
    return numBytes >= 4 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

DecodedPicture decodePng (const unsigned char* data, std::size_t numBytes, juce::int64 pixelLimit)
{
    if (numBytes < 8 || png_sig_cmp (data, 0, 8) != 0)
        return refused (DecodedPicture::Refusal::unreadable);

    PngReadStructs structs;

    if (structs.png == nullptr || structs.info == nullptr)
        return refused (DecodedPicture::Refusal::outOfMemory); // creating them only allocates

    PngSource source { data, numBytes, 0 };
    png_set_read_fn (structs.png, &source, readFromMemory);
    // Any size a PNG header may hold gets as far as the size check below, which gives the reason.
    png_set_user_limits (structs.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max (structs.png, 8 * 1024 * 1024);

    PngHeader header;

    if (! readHeader (structs.png, structs.info, header))
        return refused (structs.refusal());

    const auto size = checkSize (header.width, header.height, pixelLimit);

    if (size != DecodedPicture::Refusal::none)
        return refused (size);

    if (! setUpConversion (structs.png, structs.info, header))
        return refused (structs.refusal());

    const auto rowBytes = (std::size_t) header.width * 4;
    std::vector<png_byte> rgba (rowBytes * header.height);
    std::vector<png_bytep> rows (header.height);

    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = rgba.data() + y * rowBytes;

    if (! readPixels (structs.png, structs.info, rows.data()))
        return refused (structs.refusal());

    return accepted (toPicture (header, rgba));
}
} // namespace PictureDecoders
