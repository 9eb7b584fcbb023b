#pragma once
// Pixel memory for the program's pictures.
//
// A full-size picture is copied several times over (source, effect, result, the views' copies),
// and a new result and new view copies are made for every step of the strength slider. Fresh heap
// memory for each of them costs one page fault per 4 KB on first touch, which on a camera-sized
// picture is most of the time a step takes. Pictures made through `PictureImageType` avoid that:
//
// - Pixels of 2 MB or more live in their own 2 MB-aligned block backed by huge pages (one fault
//   per 2 MB). A released block is held for the next picture of the same size, which then starts
//   in memory that is already mapped and warm. At most `PictureMemory::maxHeldBlocks` blocks are held,
//   only of the size of the latest large picture made, and only while a picture of that size is
//   alive: a block of any other size goes back to the system as soon as it is released, and when
//   the last picture of a size goes, the blocks held for it go too. So once the pictures of one
//   size are replaced by pictures of another size (smaller ones included), or a picture that was
//   being made is dropped, nothing of the old size stays behind.
//   Copies of such pictures (and the clearing of reused blocks) run in bands of rows on OpenCV's
//   workers, like the effects, so memory new to the process is first touched by all of them.
// - Smaller pixels come from the heap, as for JUCE's own software images.
//
// The pixels are laid out exactly as in JUCE's software images (same pixel format, pixel stride
// and line stride) and drawn into by the same software renderer, so every byte an effect or a
// drawing produces is the same. Copies keep the type: juce::Image::createCopy, rescaled,
// convertedToFormat, a clipped picture's copy and juce::Graphics drawing all make their new
// pictures through the image type of the picture they start from.
//
// Running out of memory: a picture whose pixels cannot be had is never made. Its creation throws
// std::bad_alloc, as `new` does and as JUCE's HeapBlock does when asked to throw (JUCE's own
// software images keep a null pixel pointer instead, which the first drawing then dereferences).
// So juce::Image's constructors, createCopy, rescaled, convertedToFormat and drawing into a copy
// either give a whole picture or throw, and whoever asks for a picture catches std::bad_alloc
// (ranWithinMemory in WithinMemory.h runs a step and says whether memory sufficed).
//
// Pictures may be made and released on any thread.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

class PictureImageType final : public juce::ImageType
{
public:
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat, int width, int height, bool clearImage) const override;
    int getTypeID() const override;
};

namespace PictureMemory
{
// Pixels of at least this many bytes (one huge page) go into huge-page blocks.
constexpr std::size_t hugePageBytes = 2 * 1024 * 1024;

// How many released blocks are held for reuse. One slider step makes a new result and the two
// copies the views keep of it; the old result is released last, after both views have let go of
// it, so with two blocks held every step reuses memory instead of asking the system for more.
constexpr int maxHeldBlocks = 2;

// The bytes of the released blocks held for reuse at this moment.
std::size_t heldBytes();
} // namespace PictureMemory

// An independent copy of `image` (of any image type) in picture memory; null for a null image (or
// one of the framework's own type without pixels). Throws std::bad_alloc when memory runs out.
juce::Image copyIntoPictureMemory (const juce::Image& image);
