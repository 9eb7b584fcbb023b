/*
 * Converts a juce::Image to packed RGB bytes, builds a scan script for the requested count, and
 * compresses to memory with libjpeg. Its error manager long-jumps back into compress instead of
 * ending the process, so a failure becomes an empty block. writeProgressiveJpeg destroys the
 * compressor and frees libjpeg's buffer on both paths.
 */
#include "ProgressiveJpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace
{
struct WriterErrorTrap
{
    jpeg_error_mgr manager;
    std::jmp_buf jumpBack;
};

[[noreturn]] void jumpOut (j_common_ptr info)
{
    // The cast works because manager is the first member of WriterErrorTrap, so info->err points
    // at the trap itself.
    std::longjmp (reinterpret_cast<WriterErrorTrap*> (info->err)->jumpBack, 1);
}

// Drops libjpeg's warning and error messages.
void silentOutput (j_common_ptr) {}

// Ss..Se is the coefficient range; Ah and Al are the bit positions of successive approximation.
// Component indices run consecutively from `component`.
jpeg_scan_info scan (int components, int Ss, int Se, int Ah, int Al, int component = 0)
{
    jpeg_scan_info info {};
    info.comps_in_scan = components;

    for (int i = 0; i < components; ++i)
        info.component_index[i] = component + i;

    info.Ss = Ss;
    info.Se = Se;
    info.Ah = Ah;
    info.Al = Al;
    return info;
}

// DC first (interleaved, the last bit held back), a first scan per AC band of each component, the
// DC refinement, then refining scans for as many bands as needed to reach `numScans`.
std::vector<jpeg_scan_info> scanScript (int numScans)
{
    // For numScans 10: 8/3 gives 2 bands per component and 10-2-6 = 2 refined bands, so 1 DC + 6
    // AC + 1 DC refinement + 2 AC refinements = 10. For mostProgressiveJpegScans, bands cap at 63
    // and all 189 are refined.
    const int bandsPerComponent = juce::jmin (63, (numScans - 2) / 3);
    const int refinedBands = numScans - 2 - 3 * bandsPerComponent;

    std::vector<jpeg_scan_info> script { scan (3, 0, 0, 0, 1) };

    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
            script.push_back (scan (3, 0, 0, 1, 0));

        int band = 0;

        for (int component = 0; component < 3; ++component)
        {
            for (int b = 0; b < bandsPerComponent; ++b, ++band)
            {
                // The bands split 1..63 without gaps; with 2 bands they are 1..31 and 32..63.
                const int Ss = 1 + b * 63 / bandsPerComponent, Se = (b + 1) * 63 / bandsPerComponent;
                // band counts across components, so the first refinedBands bands, starting with
                // component 0, hold back a bit (Al 1) and get a refining scan.
                const bool refined = band < refinedBands;

                if (pass == 0)
                    script.push_back (scan (1, Ss, Se, 0, refined ? 1 : 0, component));
                else if (refined)
                    script.push_back (scan (1, Ss, Se, 1, 0, component));
            }
        }
    }

    return script;
}

// Compresses the rows; holds no C++ objects with destructors, so a jump out of libjpeg skips none.
bool compress (jpeg_compress_struct& info, WriterErrorTrap& trap, int width, int height,
               const std::vector<jpeg_scan_info>& script, const std::vector<JSAMPLE>& rgb,
               unsigned char** output, unsigned long* outputSize)
{
    if (setjmp (trap.jumpBack) != 0)
        return false;

    jpeg_create_compress (&info);
    // jpeg_mem_dest allocates the output buffer with malloc, and the caller frees it.
    jpeg_mem_dest (&info, output, outputSize);
    info.image_width = (JDIMENSION) width;
    info.image_height = (JDIMENSION) height;
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults (&info);
    jpeg_set_quality (&info, 85, TRUE);
    // This must come after jpeg_set_defaults, which resets scan_info. libjpeg keeps only the
    // pointer, so `script` must live until compression ends.
    info.scan_info = script.data();
    info.num_scans = (int) script.size();
    jpeg_start_compress (&info, TRUE);

    while (info.next_scanline < info.image_height)
    {
        auto* row = const_cast<JSAMPLE*> (rgb.data() + (std::size_t) info.next_scanline * info.image_width * 3);
        jpeg_write_scanlines (&info, &row, 1);
    }

    jpeg_finish_compress (&info);
    return true;
}
} // namespace

juce::MemoryBlock writeProgressiveJpeg (const juce::Image& picture, int numScans)
{
    // Fewer than 5 scans leave no room for one AC band per component.
    if (numScans < 5 || numScans > mostProgressiveJpegScans || picture.isNull())
        return {};

    std::vector<JSAMPLE> rgb;
    rgb.reserve ((std::size_t) picture.getWidth() * (std::size_t) picture.getHeight() * 3);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < picture.getHeight(); ++y)
    {
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            rgb.insert (rgb.end(), { colour.getRed(), colour.getGreen(), colour.getBlue() });
        }
    }

    const auto script = scanScript (numScans);
    jpeg_compress_struct info {};
    WriterErrorTrap trap {};
    info.err = jpeg_std_error (&trap.manager);
    trap.manager.error_exit = jumpOut;
    trap.manager.output_message = silentOutput;

    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const bool written = compress (info, trap, picture.getWidth(), picture.getHeight(), script, rgb, &output, &outputSize);
    // Runs whether compress finished or jumped out.
    jpeg_destroy_compress (&info);

    juce::MemoryBlock jpeg;

    if (written)
        jpeg.append (output, outputSize);

    std::free (output);
    return jpeg;
}
