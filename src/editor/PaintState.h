#pragma once

#include "FocusSection.h"
#include "TransferCurve.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

/** What the window's painting depends on, split by how often it changes. */
namespace velorn
{

/** Everything the cached surfaces show: the size, the view, the switches,
    the compressor curve, the Q captions and the KEY lamps. When any of it changes the
    surfaces are drawn again. */
struct SurfaceKey
{
    int width = 0;
    int height = 0;
    float physicalScale = 0.0f;
    FocusSection focus = FocusSection::none;
    std::uint32_t switches = 0;   ///< one bit per switch the painting reads
    bool monoInput = false;
    transferCurve::Settings curve;
    std::array<float, 4> midBandQs {};
    std::uint32_t keyLamps = 0;   ///< the main view's KEY lamps: lit and listened, gate and compressor

    bool operator== (const SurfaceKey& o) const noexcept
    {
        return std::tie (width, height, physicalScale, focus, switches, monoInput,
                         curve.thresholdDb, curve.ratio, curve.makeupDb, curve.autoGain, midBandQs, keyLamps)
            == std::tie (o.width, o.height, o.physicalScale, o.focus, o.switches, o.monoInput,
                         o.curve.thresholdDb, o.curve.ratio, o.curve.makeupDb, o.curve.autoGain, o.midBandQs, o.keyLamps);
    }
    bool operator!= (const SurfaceKey& other) const noexcept { return ! (*this == other); }

    /** Whether the frame (background, boxes, captions) would look the same. */
    bool sameFrameAs (const SurfaceKey& o) const noexcept
    {
        return std::tie (width, height, physicalScale, monoInput) == std::tie (o.width, o.height, o.physicalScale, o.monoInput);
    }

    /** Whether the focus panel would look the same. */
    bool sameFocusPanelAs (const SurfaceKey& o) const noexcept
    {
        return sameFrameAs (o)
            && std::tie (focus, curve.thresholdDb, curve.ratio, curve.makeupDb, curve.autoGain, midBandQs)
                   == std::tie (o.focus, o.curve.thresholdDb, o.curve.ratio, o.curve.makeupDb, o.curve.autoGain, o.midBandQs);
    }
};

/** The bits of SurfaceKey::keyLamps for a module: 0 the gate, 1 the compressor. */
constexpr std::uint32_t keyLampLit (std::size_t module) noexcept { return 1u << module; }
constexpr std::uint32_t keyLampListened (std::size_t module) noexcept { return 4u << module; }

/** What the live read-outs show, as the pictures differ: the lit segments of
    the four level meters (input L/R, output L/R), the reduction in tenths of
    a dB and its lit bar segments. */
struct LiveReadouts
{
    std::array<int, 4> litMeterSegments {};
    int reductionTenths = 0;
    int litReductionSegments = 0;

    bool operator== (const LiveReadouts& other) const noexcept
    {
        return std::tie (litMeterSegments, reductionTenths, litReductionSegments)
            == std::tie (other.litMeterSegments, other.reductionTenths, other.litReductionSegments);
    }
    bool operator!= (const LiveReadouts& other) const noexcept { return ! (*this == other); }
};

} // namespace velorn
