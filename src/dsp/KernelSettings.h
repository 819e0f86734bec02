#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace velorn
{

/** The eight second-order sections of the EQ module, in their fixed order. */
enum FilterSlot : int
{
    lowCut = 0,
    highCut,
    lowShelf,
    lowMid,
    mid1,
    mid2,
    highMid,
    highShelf,
    numFilterSlots
};

/** b0, b1, b2, a1, a2 of one section, normalised by a0. */
using BiquadCoefficients = std::array<float, 5>;

constexpr std::uint32_t fourCharCode (char a, char b, char c, char d) noexcept
{
    return (static_cast<std::uint32_t> (static_cast<unsigned char> (a)) << 24)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (b)) << 16)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (c)) << 8)
         |  static_cast<std::uint32_t> (static_cast<unsigned char> (d));
}

/** Marks a record built from the parameters; anything else is never applied. */
constexpr std::uint32_t kernelSettingsTag = fourCharCode ('Q', 'X', 'R', 'M');

/** The plain record of every processing setting. It is rebuilt from the
    parameters after a change, copied whole, and applied only when its checksum
    verifies. Every field is 32 bits wide so the record has no padding bytes. */
struct KernelSettings
{
    std::uint32_t settingsTag;
    std::int32_t bypass;
    std::int32_t phase;
    std::int32_t moduleOrder;
    std::int32_t filtersOn;
    std::int32_t highPassOn;
    std::int32_t lowPassOn;
    std::int32_t gateOn;
    std::int32_t eqOn;
    std::int32_t lowOn;
    std::int32_t lowMidOn;
    std::int32_t mid1On;
    std::int32_t mid2On;
    std::int32_t highMidOn;
    std::int32_t highOn;
    std::int32_t compressorOn;
    float inputGain;
    float outputGain;
    float gateThresholdDb;
    float gateRange;
    float gateAttackCoef;
    float gateReleaseCoef;
    float gateDetectorCoef;
    float compThresholdDb;
    float compRatio;
    float compAttackCoef;
    float compReleaseCoef;
    float makeupGain;
    std::array<BiquadCoefficients, numFilterSlots> coefficients;
    std::uint32_t settingsChecksum;
};

static_assert (std::is_trivially_copyable_v<KernelSettings>);
static_assert (std::is_standard_layout_v<KernelSettings>);
static_assert (sizeof (KernelSettings) == (28 + 8 * 5 + 1) * 4, "the record must have no padding");

/** 32-bit FNV-1a over the bytes of the record that precede settingsChecksum. */
std::uint32_t computeSettingsChecksum (const KernelSettings& settings) noexcept;

/** The checksum of the last record it hashed, kept with that record's bytes.
    A block verifies a byte-for-byte copy of the record it has just built:
    comparing 272 bytes is far cheaper than the hash's chain of one multiply
    per byte, and gives the same answer. Any other record is hashed in full.
    The next record it hashes is hashed from its first changed field on, and
    across the filter coefficients in one step when they are unchanged. */
class SettingsChecksumCache
{
public:
    SettingsChecksumCache() noexcept;

    /** Hashes the record and remembers it. */
    std::uint32_t compute (const KernelSettings& record) noexcept;

    /** The record's checksum: the remembered one when its bytes are the ones
        last hashed, otherwise worked out afresh. */
    std::uint32_t lookUp (const KernelSettings& record) const noexcept;

private:
    static constexpr auto hashedBytes = offsetof (KernelSettings, settingsChecksum);
    static constexpr std::size_t fieldBytes = 4;
    static constexpr auto numFields = hashedBytes / fieldBytes;
    static_assert (hashedBytes % fieldBytes == 0);

    /** The filter coefficients: the last fields hashed. */
    static constexpr auto tailBegin = offsetof (KernelSettings, coefficients);
    static constexpr auto tailField = tailBegin / fieldBytes;
    static const std::uint32_t tailPower;   ///< FNV's prime to the power of the coefficients' byte count

    std::array<unsigned char, hashedBytes> bytes {};
    std::array<std::uint32_t, numFields> hashBefore {};   ///< the hash of the bytes before each field
    std::size_t knownHashes = 1;                          ///< how many of hashBefore hold the last record's
    std::array<std::uint32_t, 256> tailTerms {};          ///< by the low byte of the hash before the coefficients
    std::bitset<256> knownTailTerms;                      ///< which tailTerms hold the last record's coefficients'
    std::uint32_t checksum = 0;
    bool holdsARecord = false;
};

/** The record that prepareToPlay starts from: everything off, unity gains,
    identity sections, valid tag and checksum. */
KernelSettings makeNeutralSettings() noexcept;

} // namespace velorn
