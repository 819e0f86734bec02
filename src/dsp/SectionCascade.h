#pragma once

#include "ChannelState.h"
#include "Gate.h"
#include "VectorPath.h"

#include <array>
#include <cstdint>

namespace velorn
{

/** Coefficients of a cascade's sections spread over lanes, lane k * channels + c
    holding section k of channel c, for one channel layout. Unused lanes have
    zero coefficients. */
struct CascadeLanes
{
    static constexpr int count = 2 * numFilterSlots;

    alignas (64) std::array<float, count> b0 {};
    alignas (64) std::array<float, count> b1 {};
    alignas (64) std::array<float, count> b2 {};
    alignas (64) std::array<float, count> a1 {};
    alignas (64) std::array<float, count> a2 {};

    /** Lane masks by j: all bits set in the lanes of sections 0 to j. A step
        before every section has a sample, or after the block's samples have
        run out, updates only some lanes; these say which without comparisons. */
    alignas (64) std::array<std::array<std::int32_t, count>, numFilterSlots> upToSection {};
};

/** Where the gate runs when it shares the cascade's loop. */
enum class GatePlace
{
    beforeSections,   ///< on each sample before the first section takes it in
    afterSections     ///< on each sample the last section gives out
};

/** Runs up to eight biquad sections in series on one or two channels, bit for
    bit as running each section over the block in turn would, but with every
    section and channel in flight at once: lane (k, c) of the registers holds
    section k of channel c and works on sample t - lag k while section 0
    takes in sample t (a lag of one or two steps, see SectionCascade.cpp).
    Each section's own recursion then sets the pace instead of the whole
    chain. The lanes fill four, eight or sixteen to a register, as the
    vector path gives them; the numbers are the same on every path. */
class SectionCascade
{
public:
    static constexpr int maxSections = numFilterSlots;

    /** Sets which sections run, in order, with their coefficients. */
    void configure (const int* slots, int numSections,
                    const std::array<BiquadCoefficients, numFilterSlots>& coefficients) noexcept;

    /** Processes a block in place; right is nullptr for mono. The sections'
        states live in the channels' biquadState and are read and written back. */
    void process (float* left, float* right, std::array<ChannelState, 2>& channels, int numSamples) noexcept;

    /** Runs the gate and the sections over a block, the gate before or after
        them: the same numbers as processGate() and process() one after the
        other. On the AVX-512 path both run in one loop, in less time, since
        neither recursion waits on the other. The gate's state lives in the
        channels' gateEnvelope and gateGain. */
    GateBlockResult processWithGate (const GateParameters& gate, GatePlace place, float* left, float* right,
                                     std::array<ChannelState, 2>& channels, int numSamples) noexcept;

    /** Takes path, or the widest path the processor supports when it does not
        support that one. Not while a block is processed. */
    void setVectorPath (VectorPath path) noexcept { vectorPath = supportedVectorPath (path); }
    VectorPath getVectorPath() const noexcept { return vectorPath; }

private:
    /** Whether configure (activeSlots, count, coefficients) would lay out the lanes as they are. */
    bool isConfiguredAs (const int* activeSlots, int count,
                         const std::array<BiquadCoefficients, numFilterSlots>& coefficients) const noexcept;

    std::array<int, maxSections> slots {};
    std::array<BiquadCoefficients, maxSections> sectionCoefficients {};   ///< the configured sections', in order
    int numSections = 0;
    bool configured = false;
    std::array<CascadeLanes, 2> layouts;   ///< for one and for two channels
    VectorPath vectorPath = defaultVectorPath();
};

} // namespace velorn
