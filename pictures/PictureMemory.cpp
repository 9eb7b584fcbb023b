// PictureImageType: JUCE's software-image layout in memory that is quick to fill.
#include "PictureMemory.h"
#include "RowBands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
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

// The released large blocks held for the next pictures, all of the size of the latest large
// picture made (at most PictureMemory::maxHeldBlocks of them). Blocks are given back to the
// system outside the lock.
class HeldLargeBlocks
{
public:
    constexpr HeldLargeBlocks() = default;

    // A block of `bytes` for a new picture: a held one, or else a fresh zeroed one (`isFresh`).
    LargeBlock take (std::size_t bytes, bool& isFresh)
    {
        std::array<LargeBlock, PictureMemory::maxHeldBlocks> otherSize {};

        {
            const std::lock_guard<std::mutex> guard (lock);

            if (bytes == latestBytes && numHeld > 0)
            {
                isFresh = false;
                return held[(std::size_t) --numHeld];
            }

            // A picture of another size: what is held is of a size no longer being made.
            latestBytes = bytes;

            for (int i = 0; i < numHeld; ++i)
                otherSize[(std::size_t) i] = held[(std::size_t) i];

            numHeld = 0;
        }

        for (const auto& block : otherSize)
            unmapLargeBlock (block);

        isFresh = true;
        return mapLargeBlock (bytes);
    }

    void giveBack (const LargeBlock& block)
    {
        LargeBlock released = block;

        {
            const std::lock_guard<std::mutex> guard (lock);

            if (block.bytes == latestBytes)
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
        }

        unmapLargeBlock (released);
    }

private:
    std::mutex lock;
    std::array<LargeBlock, PictureMemory::maxHeldBlocks> held {};
    int numHeld = 0;
    std::size_t latestBytes = 0;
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
            smallPixels.allocate (bytes, clearImage);
            pixels = smallPixels.get();
            return;
        }

        bool isFresh = true;
        largePixels = heldLargeBlocks.take (roundedUpToHugePages (bytes), isFresh);
        pixels = static_cast<juce::uint8*> (largePixels.address);

        // A fresh block is already zero; a reused one still holds an earlier picture.
        if (clearImage && ! isFresh && pixels != nullptr)
            forEachRowBand (w, h, [this] (int firstRow, int endRow)
            {
                std::memset (pixels + (std::size_t) firstRow * (std::size_t) lineStride, 0, (std::size_t) (endRow - firstRow) * (std::size_t) lineStride);
            });
    }

    ~PicturePixelData() override
    {
        if (largePixels.address != nullptr)
            heldLargeBlocks.giveBack (largePixels);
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

        // Band by band on OpenCV's workers: memory new to the process is first touched by all of them.
        if (copy->pixels != nullptr && pixels != nullptr)
            forEachRowBand (width, height, [this, copy] (int firstRow, int endRow)
            {
                const auto offset = (std::size_t) firstRow * (std::size_t) lineStride;
                std::memcpy (copy->pixels + offset, pixels + offset, (std::size_t) (endRow - firstRow) * (std::size_t) lineStride);
            });

        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<PictureImageType>();
    }

private:
    const int pixelStride, lineStride;
    juce::HeapBlock<juce::uint8> smallPixels;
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

juce::Image copyIntoPictureMemory (const juce::Image& image)
{
    if (! image.isValid())
        return {};

    const PictureImageType pictureType;

    if (image.getPixelData()->createType()->getTypeID() == pictureType.getTypeID())
        return image.createCopy();

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    juce::Image copy (source.pixelFormat, source.width, source.height, false, pictureType);
    const juce::Image::BitmapData dest (copy, juce::Image::BitmapData::writeOnly);

    if (dest.data == nullptr)
        return {};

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
