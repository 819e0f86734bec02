#include "KernelSettings.h"

#include <cstring>

namespace velorn
{

namespace
{
    constexpr std::uint32_t offsetBasis = 2166136261u;

    /** FNV-1a's step over bytes [begin, end). */
    std::uint32_t hashBytes (std::uint32_t hash, const unsigned char* bytes, std::size_t begin, std::size_t end) noexcept
    {
        constexpr std::uint32_t prime = 16777619u;

        for (auto i = begin; i < end; ++i)
            hash = (hash ^ bytes[i]) * prime;

        return hash;
    }
}

std::uint32_t computeSettingsChecksum (const KernelSettings& settings) noexcept
{
    unsigned char bytes[sizeof (KernelSettings)];
    std::memcpy (bytes, &settings, sizeof (KernelSettings));
    return hashBytes (offsetBasis, bytes, 0, offsetof (KernelSettings, settingsChecksum));
}

std::uint32_t SettingsChecksumCache::compute (const KernelSettings& record) noexcept
{
    // The hash is one chain through every byte, so the hash before the first
    // field that changed is still the one kept from the last record: only
    // the fields from there on are hashed again. A change of one setting
    // usually moves a few fields of the record.
    std::array<unsigned char, hashedBytes> next;
    std::memcpy (next.data(), &record, hashedBytes);
    std::size_t field = 0;

    if (holdsARecord)
        while (field < numFields && std::memcmp (bytes.data() + field * fieldBytes, next.data() + field * fieldBytes, fieldBytes) == 0)
            ++field;

    auto hash = field > 0 ? hashBefore[field] : offsetBasis;

    for (; field < numFields; ++field)
    {
        hashBefore[field] = hash;
        hash = hashBytes (hash, next.data(), field * fieldBytes, (field + 1) * fieldBytes);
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
