#include "KernelSettings.h"

#include <algorithm>
#include <cstring>

namespace velorn
{

namespace
{
    constexpr std::uint32_t offsetBasis = 2166136261u;
    constexpr std::uint32_t prime = 16777619u;

    /** FNV-1a's step over bytes [begin, end). */
    std::uint32_t hashBytes (std::uint32_t hash, const unsigned char* bytes, std::size_t begin, std::size_t end) noexcept
    {
        for (auto i = begin; i < end; ++i)
            hash = (hash ^ bytes[i]) * prime;

        return hash;
    }

    constexpr std::uint32_t primeToThe (std::size_t n) noexcept
    {
        std::uint32_t power = 1;

        for (std::size_t i = 0; i < n; ++i)
            power *= prime;

        return power;
    }
}

std::uint32_t computeSettingsChecksum (const KernelSettings& settings) noexcept
{
    unsigned char bytes[sizeof (KernelSettings)];
    std::memcpy (bytes, &settings, sizeof (KernelSettings));
    return hashBytes (offsetBasis, bytes, 0, offsetof (KernelSettings, settingsChecksum));
}

const std::uint32_t SettingsChecksumCache::tailPower = primeToThe (hashedBytes - tailBegin);

SettingsChecksumCache::SettingsChecksumCache() noexcept
{
    hashBefore[0] = offsetBasis;
}

std::uint32_t SettingsChecksumCache::compute (const KernelSettings& record) noexcept
{
    std::array<unsigned char, hashedBytes> next;
    std::memcpy (next.data(), &record, hashedBytes);

    // The hash is one chain through every byte, so the hash before the first
    // field that changed is still the one kept from the last record: only
    // the fields from there on are hashed again.
    std::size_t field = 0;

    if (holdsARecord)
        while (field < numFields && std::memcmp (bytes.data() + field * fieldBytes, next.data() + field * fieldBytes, fieldBytes) == 0)
            ++field;

    if (! holdsARecord || std::memcmp (bytes.data() + tailBegin, next.data() + tailBegin, hashedBytes - tailBegin) != 0)
        knownTailTerms.reset();

    field = std::min (field, knownHashes - 1);
    auto hash = hashBefore[field];

    const auto hashFields = [&] (std::size_t end)
    {
        for (; field < end; ++field)
        {
            hashBefore[field] = hash;
            hash = hashBytes (hash, next.data(), field * fieldBytes, (field + 1) * fieldBytes);
        }
    };

    if (field > tailField)
    {
        hashFields (numFields);
        knownHashes = numFields;
    }
    else
    {
        // Across the filter sections' coefficients, which most changes leave
        // as they are, the chain comes down to a multiply and an addend
        // known from an earlier record. A step changes only the hash's low
        // byte before its multiply, by an amount that depends on that byte
        // and the data byte alone, and the low byte of a product depends only
        // on the low bytes of its factors. So after the coefficients' bytes
        // the hash is h P^n plus a term that depends only on those bytes and
        // on the low byte of h, the hash before them (P: FNV's prime, n: the
        // number of bytes).
        hashFields (tailField);
        hashBefore[tailField] = hash;
        const auto before = hash;
        const auto low = (std::size_t) (before & 0xffu);

        if (knownTailTerms[low])
        {
            hash = before * tailPower + tailTerms[low];
            knownHashes = tailField + 1;
        }
        else
        {
            hashFields (numFields);
            knownHashes = numFields;
            tailTerms[low] = hash - before * tailPower;
            knownTailTerms.set (low);
        }
    }

    bytes = next;
    checksum = hash;
    holdsARecord = true;
    return checksum;
}

std::uint32_t SettingsChecksumCache::lookUp (const KernelSettings& record) const noexcept
{
    if (holdsARecord && std::memcmp (bytes.data(), &record, hashedBytes) == 0)
        return checksum;

    return computeSettingsChecksum (record);
}

KernelSettings makeNeutralSettings() noexcept
{
    KernelSettings s {};
    s.settingsTag = kernelSettingsTag;
    s.inputGain = 1.0f;
    s.outputGain = 1.0f;
    s.makeupGain = 1.0f;

    for (auto& c : s.coefficients)
        c = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    s.settingsChecksum = computeSettingsChecksum (s);
    return s;
}

} // namespace velorn
