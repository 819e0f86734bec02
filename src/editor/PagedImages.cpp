/*
 * Supplies the image type that large layers are made with. On Linux and BSD, an image of 2 MiB or
 * more gets its pixels from an anonymous mapping aligned to huge pages; a smaller one, or one
 * whose mapping fails, is an ordinary JUCE software image, as is every image elsewhere.
 * PagedImageType makes that choice, HugePageMapping owns the memory, and PagedPixelData presents
 * it to JUCE.
 */
#include "PagedImages.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/mman.h>
#endif

#include <cstring>
#include <memory>

namespace velorn::layers
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
    constexpr std::size_t hugePageSize = std::size_t { 2 } << 20;

    /** A cleared mapping of at least size bytes, starting on a huge-page
        boundary so that every whole huge page of it can be backed as one. */
    class HugePageMapping
    {
    public:
        /** Null when the system has no memory to map. */
        static std::unique_ptr<HugePageMapping> create (std::size_t size)
        {
            // Rounds up to whole huge pages: 5 MiB becomes 6. Mapping one page more, 8 MiB here,
            // leaves room for an aligned 6 MiB wherever the mapping starts.
            const auto length = (size + hugePageSize - 1) & ~(hugePageSize - 1);
            auto* mapped = ::mmap (nullptr, length + hugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

            if (mapped == MAP_FAILED)
                return nullptr;

            // Keep the aligned part only.
            const auto base = reinterpret_cast<std::uintptr_t> (mapped);
            const auto aligned = (base + hugePageSize - 1) & ~(std::uintptr_t) (hugePageSize - 1);

            if (aligned > base)
                ::munmap (mapped, aligned - base);

            // What was mapped beyond the aligned part. With a base 0.5 MiB past a boundary, 1.5
            // MiB goes in front and 0.5 MiB here; with an aligned base, the whole spare 2 MiB goes
            // here.
            if (const auto tail = base + hugePageSize - aligned; tail > 0)
                ::munmap (reinterpret_cast<void*> (aligned + length), tail);

            auto* start = reinterpret_cast<juce::uint8*> (aligned);
           #ifdef MADV_HUGEPAGE
            ::madvise (start, length, MADV_HUGEPAGE);   // only advice: small pages work too
           #endif
            return std::unique_ptr<HugePageMapping> (new HugePageMapping (start, length));
        }

        ~HugePageMapping() { ::munmap (start, length); }

        // A copy would unmap the same pages a second time.
        HugePageMapping (const HugePageMapping&) = delete;
        HugePageMapping& operator= (const HugePageMapping&) = delete;

        juce::uint8* data() const noexcept { return start; }

    private:
        HugePageMapping (juce::uint8* s, std::size_t l) noexcept : start (s), length (l) {}

        juce::uint8* start;
        std::size_t length;
    };

    constexpr int pixelStrideOf (juce::Image::PixelFormat format) noexcept
    {
        return format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1);
    }

    /** Rows laid out as JUCE's software images lay them out, in a huge-page mapping. */
    class PagedPixelData final : public juce::ImagePixelData
    {
    public:
        /** Null when there is no memory to map. */
        static PagedPixelData* create (juce::Image::PixelFormat format, int w, int h)
        {
            // The result is a bare pointer with no owner yet; callers wrap it in an Image or a Ptr
            // at once, which then counts the references.
            auto pixels = HugePageMapping::create (byteSize (format, w, h));
            return pixels != nullptr ? new PagedPixelData (format, w, h, std::move (pixels)) : nullptr;
        }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            sendDataChangeMessage();
            // The renderer's Image holds a reference to this object, so the pixels last as long as
            // the context.
            return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
        }

        void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
        {
            // For an ARGB image 1000 wide a row takes 4000 bytes, so pixel 10 of row 2 starts at
            // 8040. The size is what remains from there to the end.
            const auto offset = (std::size_t) x * (std::size_t) pixelStride + (std::size_t) y * (std::size_t) lineStride;
            bitmap.data = pixels->data() + offset;
            bitmap.size = byteSize() - offset;
            bitmap.pixelFormat = pixelFormat;
            bitmap.lineStride = lineStride;
            bitmap.pixelStride = pixelStride;

            if (mode != juce::Image::BitmapData::readOnly)
                sendDataChangeMessage();
        }

        juce::ImagePixelData::Ptr clone() override
        {
            auto* paged = create (pixelFormat, width, height);
            auto copy = paged != nullptr ? juce::Image (*paged) : juce::Image (pixelFormat, width, height, false, juce::SoftwareImageType());

            const juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
            // The single copy below needs equal row lengths, also when the copy fell back on a
            // software image.
            jassert (to.lineStride == lineStride);
            std::memcpy (to.data, pixels->data(), byteSize());
            return copy.getPixelData();
        }

        std::unique_ptr<juce::ImageType> createType() const override;

        static std::size_t byteSize (juce::Image::PixelFormat format, int w, int h) noexcept
        {
            // Rows are padded to a multiple of 4 bytes: 5 RGB pixels take 15, stored as 16. An
            // empty side counts as 1.
            return (std::size_t) ((pixelStrideOf (format) * juce::jmax (1, w) + 3) & ~3) * (std::size_t) juce::jmax (1, h);
        }

    private:
        PagedPixelData (juce::Image::PixelFormat format, int w, int h, std::unique_ptr<HugePageMapping> mapping)
            : juce::ImagePixelData (format, w, h),
              pixelStride (pixelStrideOf (format)),
              lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3),
              pixels (std::move (mapping))
        {
        }

        std::size_t byteSize() const noexcept { return (std::size_t) lineStride * (std::size_t) juce::jmax (1, height); }

        // pixelStride must stay declared first, since lineStride is initialised from it.
        const int pixelStride, lineStride;
        std::unique_ptr<HugePageMapping> pixels;
    };
#endif

    class PagedImageType final : public juce::ImageType
    {
    public:
        juce::ImagePixelData::Ptr create (juce::Image::PixelFormat format, int width, int height, bool clearImage) const override
        {
           #if JUCE_LINUX || JUCE_BSD
            // A new mapping reads as zeros: cleared without touching it.
            if (PagedPixelData::byteSize (format, width, height) >= hugePageSize)
                if (auto* paged = PagedPixelData::create (format, width, height))
                    return *paged;
           #endif

            // Here the memory may hold anything unless clearImage asks for zeros.
            return juce::SoftwareImageType().create (format, width, height, clearImage);
        }

        int getTypeID() const override { return typeId; }

    private:
        static constexpr int typeId = 0x56504731;   // distinct from JUCE's own types
    };

   #if JUCE_LINUX || JUCE_BSD
    // Defined here because it needs the complete PagedImageType, whose create in turn uses
    // PagedPixelData.
    std::unique_ptr<juce::ImageType> PagedPixelData::createType() const { return std::make_unique<PagedImageType>(); }
   #endif
}

const juce::ImageType& pagedImageType()
{
    // Built on the first call and shared by all later ones, so the reference stays valid for
    // callers to keep.
    static const PagedImageType type;
    return type;
}

} // namespace velorn::layers
