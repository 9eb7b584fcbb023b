// PictureImageType: JUCE's software-image layout in memory that is quick to fill.
#include "PictureMemory.h"
#include "RowBands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include <sys/mman.h>

namespace
{
using PictureMemory::hugePageBytes;

// A 2 MB-aligned block of whole huge pages.
struct LargeBlock
{
    void* address = nullptr;
    std::size_t bytes = 0;
};

std::size_t roundedUpToHugePages (std::size_t bytes)
{
    return (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
}

// Fresh zeroed memory of `bytes` (whole huge pages), aligned to a huge page and marked for huge
// pages; a null address when the system has no memory to give.
LargeBlock mapLargeBlock (std::size_t bytes)
{
    const auto mappedBytes = bytes + hugePageBytes;
    void* const mapped = mmap (nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapped == MAP_FAILED)
        return {};

    // Keep the aligned part of the mapping and give the rest back.
    const auto start = reinterpret_cast<std::uintptr_t> (mapped);
    const auto aligned = (start + hugePageBytes - 1) & ~(std::uintptr_t) (hugePageBytes - 1);
    const auto head = (std::size_t) (aligned - start);
    const auto tail = mappedBytes - head - bytes;

    if (head > 0)
        munmap (mapped, head);

    if (tail > 0)
        munmap (reinterpret_cast<void*> (aligned + bytes), tail);

    // Where huge pages are switched off this fails, and the block works with ordinary pages.
    madvise (reinterpret_cast<void*> (aligned), bytes, MADV_HUGEPAGE);
    return { reinterpret_cast<void*> (aligned), bytes };
}

void unmapLargeBlock (const LargeBlock& block)
{
    if (block.address != nullptr)
        munmap (block.address, block.bytes);
}

// The released large blocks held for the next pictures, and how many large pictures of each size
// are alive. Blocks are held only while a picture of their size is alive (at most
// PictureMemory::maxHeldBlocks of them, all of the size of the latest large picture made): when
// the last picture of a size goes, so do the blocks held for that size. Blocks are given back to
// the system outside the lock.
class HeldLargeBlocks
{
public:
    constexpr HeldLargeBlocks() = default;

    // A block of `bytes` for a new picture: a held one, or else a fresh zeroed one (`isFresh`).
    // Throws std::bad_alloc when the system has no memory to give.
    LargeBlock take (std::size_t bytes, bool& isFresh)
    {
        std::array<LargeBlock, PictureMemory::maxHeldBlocks> otherSize {};

        {
            const std::lock_guard<std::mutex> guard (lock);
            countAlive (bytes, +1);

            if (bytes == latestBytes && numHeld > 0)
            {
                isFresh = false;
                return held[(std::size_t) --numHeld];
            }

            // A picture of another size: what is held is of a size no longer being made.
            latestBytes = bytes;
            otherSize = takeAllHeld();
        }

        for (const auto& block : otherSize)
            unmapLargeBlock (block);

        isFresh = true;
        const auto block = mapLargeBlock (bytes);

        if (block.address == nullptr)
        {
            release ({ nullptr, bytes });
            throw std::bad_alloc();
        }

        return block;
    }

    // Takes back the block of a picture that is gone (or only its count, for a null address).
    void release (const LargeBlock& block)
    {
        LargeBlock released = block;
        std::array<LargeBlock, PictureMemory::maxHeldBlocks> noLongerHeld {};

        {
            const std::lock_guard<std::mutex> guard (lock);
            const bool othersOfThisSizeAlive = countAlive (block.bytes, -1) > 0;

            if (block.address != nullptr && othersOfThisSizeAlive && block.bytes == latestBytes)
            {
                if (numHeld == PictureMemory::maxHeldBlocks)
                {
                    released = held[0]; // the longest held goes back to the system
                    std::copy (held.begin() + 1, held.end(), held.begin());
                    --numHeld;
                }
                else
                {
                    released = {};
                }

                held[(std::size_t) numHeld++] = block;
            }
            else if (! othersOfThisSizeAlive && block.bytes == latestBytes)
            {
                // No picture of this size is left: nothing is held for it any longer.
                noLongerHeld = takeAllHeld();
            }
        }

        unmapLargeBlock (released);

        for (const auto& b : noLongerHeld)
            unmapLargeBlock (b);
    }

    std::size_t heldBytes()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return (std::size_t) numHeld * latestBytes;
    }

private:
    // How many pictures of a size are alive, for the few sizes alive at one time. A size beyond
    // the slots is not counted: its blocks are never held.
    struct SizeCount
    {
        std::size_t bytes = 0;
        int alive = 0;
    };

    static constexpr int numSizeSlots = 16;

    // Adds `change` to the count of `bytes` and returns the new count (0 for a size not counted).
    int countAlive (std::size_t bytes, int change)
    {
        SizeCount* freeSlot = nullptr;

        for (auto& slot : sizes)
        {
            if (slot.alive > 0 && slot.bytes == bytes)
            {
                slot.alive += change;
                return slot.alive;
            }

            if (slot.alive == 0 && freeSlot == nullptr)
                freeSlot = &slot;
        }

        if (change > 0 && freeSlot != nullptr)
        {
            *freeSlot = { bytes, change };
            return change;
        }

        return 0;
    }

    std::array<LargeBlock, PictureMemory::maxHeldBlocks> takeAllHeld()
    {
        std::array<LargeBlock, PictureMemory::maxHeldBlocks> taken {};
        std::copy_n (held.begin(), numHeld, taken.begin());
        numHeld = 0;
        return taken;
    }

    std::mutex lock;
    std::array<LargeBlock, PictureMemory::maxHeldBlocks> held {};
    int numHeld = 0;
    std::size_t latestBytes = 0;
    std::array<SizeCount, numSizeSlots> sizes {};
};

// Never destroyed (nothing to destroy), so pictures released while the program exits still find it.
static_assert (std::is_trivially_destructible_v<HeldLargeBlocks>);
HeldLargeBlocks heldLargeBlocks;

// The pixels of one picture, laid out as in JUCE's software images.
class PicturePixelData final : public juce::ImagePixelData
{
public:
    PicturePixelData (juce::Image::PixelFormat formatToUse, int w, int h, bool clearImage)
        : ImagePixelData (formatToUse, w, h),
          pixelStride (formatToUse == juce::Image::RGB ? 3 : (formatToUse == juce::Image::ARGB ? 4 : 1)),
          lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3)
    {
        const auto bytes = (std::size_t) lineStride * (std::size_t) juce::jmax (1, h);

        if (bytes < hugePageBytes)
        {
            smallPixels.allocate (bytes, clearImage); // throws std::bad_alloc when the heap has no room
            pixels = smallPixels.get();
            return;
        }

        bool isFresh = true;
        largePixels = heldLargeBlocks.take (roundedUpToHugePages (bytes), isFresh); // or std::bad_alloc
        pixels = static_cast<juce::uint8*> (largePixels.address);

        // A fresh block is already zero; a reused one still holds an earlier picture.
        if (clearImage && ! isFresh)
        {
            try
            {
                forEachRowBand (w, h, [this] (int firstRow, int endRow)
                {
                    std::memset (pixels + (std::size_t) firstRow * (std::size_t) lineStride, 0, (std::size_t) (endRow - firstRow) * (std::size_t) lineStride);
                });
            }
            catch (...)
            {
                heldLargeBlocks.release (largePixels); // no destructor runs for a picture never made
                throw;
            }
        }
    }

    ~PicturePixelData() override
    {
        if (largePixels.address != nullptr)
            heldLargeBlocks.release (largePixels);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (std::size_t) x * (std::size_t) pixelStride + (std::size_t) y * (std::size_t) lineStride;
        bitmap.data = pixels + offset;
        bitmap.size = (std::size_t) (height * lineStride) - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new PicturePixelData (pixelFormat, width, height, false);
        const juce::ImagePixelData::Ptr owner (copy);

        // Band by band on OpenCV's workers: memory new to the process is first touched by all of them.
        forEachRowBand (width, height, [this, copy] (int firstRow, int endRow)
        {
            const auto offset = (std::size_t) firstRow * (std::size_t) lineStride;
            std::memcpy (copy->pixels + offset, pixels + offset, (std::size_t) (endRow - firstRow) * (std::size_t) lineStride);
        });

        return owner;
    }

    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<PictureImageType>();
    }

private:
    const int pixelStride, lineStride;
    juce::HeapBlock<juce::uint8, true> smallPixels;
    LargeBlock largePixels;
    juce::uint8* pixels = nullptr;

    JUCE_LEAK_DETECTOR (PicturePixelData)
};
} // namespace

juce::ImagePixelData::Ptr PictureImageType::create (juce::Image::PixelFormat format, int width, int height, bool clearImage) const
{
    return *new PicturePixelData (format, width, height, clearImage);
}

int PictureImageType::getTypeID() const
{
    return 0x4b676d31; // any number that none of JUCE's own image types uses
}

std::size_t PictureMemory::heldBytes()
{
    return heldLargeBlocks.heldBytes();
}

juce::Image copyIntoPictureMemory (const juce::Image& image)
{
    if (! image.isValid())
        return {};

    const PictureImageType pictureType;

    if (image.getPixelData()->createType()->getTypeID() == pictureType.getTypeID())
        return image.createCopy();

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);

    if (source.data == nullptr)
        return {}; // a picture of the framework's own type whose pixels could not be had

    juce::Image copy (source.pixelFormat, source.width, source.height, false, pictureType);
    const juce::Image::BitmapData dest (copy, juce::Image::BitmapData::writeOnly);

    if (dest.pixelStride != source.pixelStride)
        return pictureType.convert (image);

    const auto rowBytes = (std::size_t) source.width * (std::size_t) source.pixelStride;

    forEachRowBand (source.width, source.height, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
            std::memcpy (dest.getLinePointer (y), source.getLinePointer (y), rowBytes);
    });

    return copy;
}
