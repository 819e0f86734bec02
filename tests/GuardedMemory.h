#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velorn::test
{

/** A buffer a test hands to a plug-in, with patterned guard space before and
    after it: anything the plug-in writes outside the buffer changes a guard
    byte, and guardDamage() says where. */
class GuardedMemory
{
public:
    static constexpr std::size_t guardBytes = 4096;

    explicit GuardedMemory (std::size_t sizeInBytes)
        : size (sizeInBytes), storage (sizeInBytes + 2 * guardBytes)
    {
        for (std::size_t i = 0; i < guardBytes; ++i)
        {
            storage[i] = patternAt (i);
            storage[guardBytes + size + i] = patternAt (guardBytes + size + i);
        }
    }

    void* data() noexcept { return storage.data() + guardBytes; }
    const void* data() const noexcept { return storage.data() + guardBytes; }
    std::size_t bytes() const noexcept { return size; }

    template <typename T>
    T* as() noexcept { return static_cast<T*> (data()); }

    /** Empty while both guards are intact; otherwise the offset, from the
        start of the buffer, of the first and last byte written outside it. */
    std::string guardDamage() const
    {
        long first = 0, last = 0;
        bool damaged = false;

        const auto check = [&] (std::size_t index)
        {
            if (storage[index] == patternAt (index))
                return;

            const auto offset = (long) index - (long) guardBytes;
            first = damaged ? first : offset;
            last = offset;
            damaged = true;
        };

        for (std::size_t i = 0; i < guardBytes; ++i)
            check (i);

        for (std::size_t i = guardBytes + size; i < storage.size(); ++i)
            check (i);

        return damaged ? "written outside a " + std::to_string (size) + "-byte buffer at offsets "
                             + std::to_string (first) + " to " + std::to_string (last)
                       : std::string();
    }

private:
    static std::uint8_t patternAt (std::size_t index) noexcept
    {
        return (std::uint8_t) (0xa5u ^ (index * 131u) ^ (index >> 8));
    }

    std::size_t size;
    std::vector<std::uint8_t> storage;
};

} // namespace velorn::test
