#include "ChannelStrip.h"

#include "FastMath.h"
#include "Gate.h"

#include <algorithm>
#include <cmath>

namespace velorn
{
namespace
{
    constexpr float minimumLevel = 1.0e-9f;

    /** Limits a value to [low, high]; a NaN becomes the lower limit. */
    float limit (float value, float low, float high) noexcept
    {
        if (! (value >= low))
            return low;

        return value > high ? high : value;
    }

    std::int32_t asSwitch (std::int32_t value) noexcept { return value != 0 ? 1 : 0; }

    /** The largest of a set does not depend on the order it is taken in, so
        four running maxima of four lanes each give the same result as one
        sample after the other, and do not wait on each other. */
    struct Peaks
    {
        explicit Peaks (float start) noexcept : lanes { splat4 (start), splat4 (start), splat4 (start), splat4 (start) } {}

        float largest() const noexcept
        {
            auto peak = max4 (max4 (lanes[0], lanes[1]), max4 (lanes[2], lanes[3]));
            auto result = peak[0];

            for (int i = 1; i < 4; ++i)
                result = std::max (result, peak[i]);

            return result;
        }

        std::array<Float4, 4> lanes;
    };

    constexpr int samplesPerRound = 16;

    /** Scales a block by a gain and returns the largest magnitude seen, taken
        before the gain (measureBefore) or after it. */
    template <bool measureBefore>
    float scaleAndMeasure (float* samples, int numSamples, float gain, float peak) noexcept
    {
        const auto g = splat4 (gain);
        Peaks peaks (peak);
        int i = 0;

        for (; i + samplesPerRound <= numSamples; i += samplesPerRound)
        {
            for (size_t k = 0; k < 4; ++k)
            {
                const auto x = load4 (samples + i + 4 * (int) k);
                const auto y = x * g;
                peaks.lanes[k] = max4 (peaks.lanes[k], abs4 (measureBefore ? x : y));
                store4 (samples + i + 4 * (int) k, y);
            }
        }

        peak = peaks.largest();

        for (; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto y = x * gain;
            peak = std::max (peak, std::abs (measureBefore ? x : y));
            samples[i] = y;
        }

        return peak;
    }

    float peakOf (const float* samples, int numSamples, float peak) noexcept
    {
        Peaks peaks (peak);
        int i = 0;

        for (; i + samplesPerRound <= numSamples; i += samplesPerRound)
            for (size_t k = 0; k < 4; ++k)
                peaks.lanes[k] = max4 (peaks.lanes[k], abs4 (load4 (samples + i + 4 * (int) k)));

        peak = peaks.largest();

        for (; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));

        return peak;
    }

    bool isFinite (float v) noexcept { return std::isfinite (v); }
}

void ChannelStrip::reset() noexcept
{
    activeSettings = makeNeutralSettings();

    for (auto& channel : channelState)
        channel = ChannelState {};

    compressorState = CompressorState {};
    blockMinCompGain = blockMinGateGain = blockInputPeak = blockOutputPeak = 0.0f;
    outputChannelPeak = {};
    blockCompReductionDb = blockGateGainDb = 0.0f;

    appliedChecksum = 0;
    gateOpenState = 1;
    gateThresholdLinear = gateThresholdToLinear (-45.0f);
    moduleChainLength = 0;
    activeBandCount = 0;
    moduleSlots = { 0, 1, 2, 3 };

    gateKeyState = {};
    compKeyState = {};
    gateKeyPeak = 0.0f;
}

void ChannelStrip::applyKeySettings (const KeySettings& settings) noexcept
{
    // A filter that comes on starts from rest, not from where it stood when
    // it was last used.
    const auto restart = [] (const KeyPath& before, const KeyPath& after, std::array<KeyFilterState, 2>& states)
    {
        for (auto& state : states)
        {
            if (after.highPassOn && ! before.highPassOn)
                state.highPass = {};

            if (after.lowPassOn && ! before.lowPassOn)
                state.lowPass = {};
        }
    };

    restart (keySettings.gate, settings.gate, gateKeyState);
    restart (keySettings.compressor, settings.compressor, compKeyState);
    keySettings = settings;
}

bool ChannelStrip::applyIfChanged (const KernelSettings& r, const SettingsChecksumCache& checksums) noexcept
{
    if (r.settingsTag != kernelSettingsTag || r.settingsChecksum == appliedChecksum)
        return false;

    if (checksums.lookUp (r) != r.settingsChecksum)
        return false;

    auto& s = activeSettings;
    s = r;

    for (auto* field : { &s.bypass, &s.phase, &s.filtersOn, &s.highPassOn, &s.lowPassOn, &s.gateOn, &s.eqOn,
                         &s.lowOn, &s.lowMidOn, &s.mid1On, &s.mid2On, &s.highMidOn, &s.highOn, &s.compressorOn })
        *field = asSwitch (*field);

    s.moduleOrder = std::clamp (s.moduleOrder, 0, numModuleOrders - 1);
    s.inputGain = limit (s.inputGain, 0.01f, 16.0f);
    s.outputGain = limit (s.outputGain, 0.01f, 16.0f);
    s.gateThresholdDb = limit (s.gateThresholdDb, -80.0f, 0.0f);
    s.gateRange = limit (s.gateRange, 0.0001f, 1.0f);
    s.gateAttackCoef = limit (s.gateAttackCoef, 0.0f, 1.0f);
    s.gateReleaseCoef = limit (s.gateReleaseCoef, 0.0f, 1.0f);
    s.gateDetectorCoef = limit (s.gateDetectorCoef, 0.0f, 1.0f);
    s.compThresholdDb = limit (s.compThresholdDb, -50.0f, 0.0f);
    s.compRatio = limit (s.compRatio, 1.0f, 20.0f);
    s.compAttackCoef = limit (s.compAttackCoef, 0.0f, 1.0f);
    s.compReleaseCoef = limit (s.compReleaseCoef, 0.0f, 1.0f);
    s.makeupGain = limit (s.makeupGain, 1.0f, 16.0f);

    if (s.compressorOn == 0)
        compressorState = CompressorState {};

    activeBandCount = 0;

    for (const auto [on, slot] : { std::pair { s.lowOn, lowShelf }, std::pair { s.lowMidOn, lowMid },
                                   std::pair { s.mid1On, mid1 }, std::pair { s.mid2On, mid2 },
                                   std::pair { s.highMidOn, highMid }, std::pair { s.highOn, highShelf } })
        if (on != 0)
            activeBands[(size_t) activeBandCount++] = slot;

    gateThresholdLinear = gateThresholdToLinear (s.gateThresholdDb);

    // The EQ module's sections in running order: the two filters, then the bands.
    std::array<int, numFilterSlots> eqOrder {};
    auto eqCount = 0;

    if (s.filtersOn != 0)
    {
        if (s.highPassOn != 0) eqOrder[(size_t) eqCount++] = lowCut;
        if (s.lowPassOn != 0)  eqOrder[(size_t) eqCount++] = highCut;
    }

    if (s.eqOn != 0)
        for (int b = 0; b < activeBandCount; ++b)
            eqOrder[(size_t) eqCount++] = activeBands[(size_t) b];

    eqSections.configure (eqOrder.data(), eqCount, s.coefficients);

    moduleSlots = decodeModuleOrder (s.moduleOrder);
    moduleChainLength = 0;

    for (const auto slot : moduleSlots)
    {
        const auto inChain = (slot == gate && s.gateOn != 0)
                          || (slot == eq && ((s.filtersOn != 0 && (s.highPassOn != 0 || s.lowPassOn != 0))
                                             || (s.eqOn != 0 && activeBandCount > 0)))
                          || (slot == compressor && s.compressorOn != 0);

        if (inChain)
            moduleChain[(size_t) moduleChainLength++] = slot;
    }

    appliedChecksum = r.settingsChecksum;
    return true;
}

void ChannelStrip::process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept
{
    if (keySettings.isActive() && activeSettings.bypass == 0)
        processKeyed (left, right, keyLeft, keyRight, numSamples);
    else
        process (left, right, numSamples);
}

bool ChannelStrip::isInChain (int slot) const noexcept
{
    for (int i = 0; i < moduleChainLength; ++i)
        if (moduleChain[(size_t) i] == slot)
            return true;

    return false;
}

void ChannelStrip::processKeyed (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    blockMinCompGain = 1.0f;
    blockMinGateGain = 1.0f;
    blockInputPeak = 0.0f;
    blockOutputPeak = 0.0f;
    gateKeyPeak = 0.0f;
    std::array<float, 2> inputPeaks {}, outputPeaks {};

    // The detectors' signals are worked out a chunk at a time; every module
    // carries its state from one chunk to the next, so the result does not
    // depend on where the chunks end.
    for (int start = 0; start < numSamples; start += keyChunk)
    {
        const auto n = std::min (keyChunk, numSamples - start);
        processKeyedChunk (left + start, right != nullptr ? right + start : nullptr,
                           keyLeft != nullptr ? keyLeft + start : nullptr,
                           keyRight != nullptr ? keyRight + start : nullptr, n);

        for (size_t c = 0; c < 2; ++c)
        {
            inputPeaks[c] = std::max (inputPeaks[c], inputChannelPeak[c]);
            outputPeaks[c] = std::max (outputPeaks[c], outputChannelPeak[c]);
        }
    }

    inputChannelPeak = inputPeaks;
    outputChannelPeak = outputPeaks;
    blockGateGainDb = activeSettings.gateOn != 0 ? fastGainToDb (std::max (blockMinGateGain, minimumLevel)) : 0.0f;
    blockCompReductionDb = activeSettings.compressorOn != 0 ? fastGainToDb (std::max (blockMinCompGain, minimumLevel)) : 0.0f;

    resetNonFiniteStates();
}

void ChannelStrip::processKeyedChunk (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept
{
    runInputStage (left, 0, numSamples);
    inputChannelPeak[1] = inputChannelPeak[0];

    if (right != nullptr)
        runInputStage (right, 1, numSamples);

    const auto listen = keySettings.listen;
    const KeySources sources { left, right, keyLeft, keyRight };

    // The modules run in their order, and a module whose key is listened to
    // runs its key's part even while it is off, so that the key is heard at
    // its module's place. A module whose detector hears its own input, and
    // is not listened to, runs as it does without a key: a compressor with a
    // key filter leaves the gate next to the EQ in the EQ's loop.
    const auto gatePlain = isInChain (gate) && ! keySettings.gate.changesDetector() && listen != KeyListen::gate;
    const auto compressorPlain = isInChain (compressor) && ! keySettings.compressor.changesDetector()
                                 && listen != KeyListen::compressor;
    std::array<int, 3> acting {};
    int numActing = 0;

    for (const auto slot : moduleSlots)
        if (isInChain (slot) || (slot == gate && listen == KeyListen::gate) || (slot == compressor && listen == KeyListen::compressor))
            acting[(size_t) numActing++] = slot;

    for (int i = 0; i < numActing; ++i)
    {
        const auto slot = acting[(size_t) i];
        const auto next = i + 1 < numActing ? acting[(size_t) i + 1] : (int) empty;

        if (gatePlain && ((slot == gate && next == eq) || (slot == eq && next == gate)))
        {
            runGateBesideEq (left, right, slot == gate ? GatePlace::beforeSections : GatePlace::afterSections, numSamples);
            ++i;
        }
        else if (slot == gate)
        {
            if (gatePlain)
                runGate (left, right, numSamples);
            else
                runKeyedGate (left, right, sources, numSamples);
        }
        else if (slot == eq)
        {
            eqSections.process (left, right, channelState, numSamples);
        }
        else if (slot == compressor)
        {
            if (compressorPlain)
                runCompressor (left, right, numSamples);
            else
                runKeyedCompressor (left, right, sources, numSamples);
        }
    }

    // Listening replaces the output with the key as the listened module's
    // detector heard it (its signal stays in place until the next chunk).
    if (listen != KeyListen::off)
    {
        const auto& heard = listen == KeyListen::gate ? gateDetector : compDetector;
        std::copy (heard[0].data(), heard[0].data() + numSamples, left);

        if (right != nullptr)
            std::copy (heard[1].data(), heard[1].data() + numSamples, right);

        outputChannelPeak[0] = peakOf (left, numSamples, 0.0f);
        outputChannelPeak[1] = right != nullptr ? peakOf (right, numSamples, 0.0f) : outputChannelPeak[0];
        blockOutputPeak = std::max ({ blockOutputPeak, outputChannelPeak[0], outputChannelPeak[1] });
        return;
    }

    runOutputStage (left, 0, numSamples);
    outputChannelPeak[1] = outputChannelPeak[0];

    if (right != nullptr)
        runOutputStage (right, 1, numSamples);
}

void ChannelStrip::runKeyedGate (float* left, float* right, const KeySources& sources, int numSamples) noexcept
{
    float* detectorRight = right != nullptr ? gateDetector[1].data() : nullptr;

    if (isInChain (gate))
    {
        // The gate runs the key's filters beside its own recursion.
        const auto input = findDetectorInput (keySettings.gate, sources, gateDetector[0].data(), detectorRight, numSamples);
        const auto result = processGate (gateParameters(), channelState, left, right, keySettings.gate, gateKeyState, input,
                                         gateDetector[0].data(), detectorRight, numSamples, getVectorPath());
        blockMinGateGain = std::min (blockMinGateGain, result.minimumGain);
        gateOpenState = result.openAtEnd ? 1 : 0;
    }
    else
    {
        makeDetectorSignal (keySettings.gate, gateKeyState, sources, gateDetector[0].data(), detectorRight, numSamples);
    }

    if (keySettings.gate.external)
    {
        gateKeyPeak = peakOf (gateDetector[0].data(), numSamples, gateKeyPeak);

        if (detectorRight != nullptr)
            gateKeyPeak = peakOf (detectorRight, numSamples, gateKeyPeak);
    }
}

void ChannelStrip::runKeyedCompressor (float* left, float* right, const KeySources& sources, int numSamples) noexcept
{
    float* detectorRight = right != nullptr ? compDetector[1].data() : nullptr;

    if (isInChain (compressor))
    {
        const auto input = findDetectorInput (keySettings.compressor, sources, compDetector[0].data(), detectorRight, numSamples);
        blockMinCompGain = std::min (blockMinCompGain,
                                     processCompressor (compressorParameters(), compressorState, left, right, keySettings.compressor,
                                                        compKeyState, input, compDetector[0].data(), detectorRight, numSamples,
                                                        getVectorPath()));
    }
    else
    {
        makeDetectorSignal (keySettings.compressor, compKeyState, sources, compDetector[0].data(), detectorRight, numSamples);
    }
}

void ChannelStrip::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    gateKeyPeak = 0.0f;

    blockMinCompGain = 1.0f;
    blockMinGateGain = 1.0f;
    blockInputPeak = 0.0f;
    blockOutputPeak = 0.0f;

    if (activeSettings.bypass != 0)
    {
        processBypass (left, right, numSamples);
        return;
    }

    runInputStage (left, 0, numSamples);
    inputChannelPeak[1] = inputChannelPeak[0];

    if (right != nullptr)
        runInputStage (right, 1, numSamples);

    // Each module runs over the whole block in turn, in its own loop, except
    // a gate next to the EQ: the EQ's sections wait on their recursions and
    // leave the core's units idle for the gate's scalar work, so on the
    // AVX-512 path the two share one loop. The compressor in the EQ's loop
    // measured no faster after the EQ and slower before it, and one loop for
    // all three modules (an earlier round) slower still. Within each module,
    // what does not depend on its recursion runs four samples at a time,
    // ahead of it.
    for (int i = 0; i < moduleChainLength; ++i)
    {
        const auto module = moduleChain[(size_t) i];
        const auto next = i + 1 < moduleChainLength ? moduleChain[(size_t) i + 1] : (int) empty;

        if ((module == gate && next == eq) || (module == eq && next == gate))
        {
            runGateBesideEq (left, right, module == gate ? GatePlace::beforeSections : GatePlace::afterSections, numSamples);
            ++i;
            continue;
        }

        switch (module)
        {
            case gate:
                runGate (left, right, numSamples);
                break;

            case eq:
                eqSections.process (left, right, channelState, numSamples);
                break;

            case compressor:
                runCompressor (left, right, numSamples);
                break;

            default:
                break;
        }
    }

    runOutputStage (left, 0, numSamples);
    outputChannelPeak[1] = outputChannelPeak[0];

    if (right != nullptr)
        runOutputStage (right, 1, numSamples);

    blockGateGainDb = activeSettings.gateOn != 0 ? fastGainToDb (std::max (blockMinGateGain, minimumLevel)) : 0.0f;
    blockCompReductionDb = activeSettings.compressorOn != 0 ? fastGainToDb (std::max (blockMinCompGain, minimumLevel)) : 0.0f;

    resetNonFiniteStates();
}

void ChannelStrip::processBypass (float* left, float* right, int numSamples) noexcept
{
    outputChannelPeak[0] = peakOf (left, numSamples, 0.0f);
    outputChannelPeak[1] = right != nullptr ? peakOf (right, numSamples, 0.0f) : outputChannelPeak[0];
    const auto peak = std::max (outputChannelPeak[0], outputChannelPeak[1]);

    inputChannelPeak = outputChannelPeak;
    blockInputPeak = peak;
    blockOutputPeak = peak;
    gateOpenState = 1;
    compressorState = CompressorState {};
    blockCompReductionDb = 0.0f;
    blockGateGainDb = 0.0f;
}

void ChannelStrip::runInputStage (float* samples, int channel, int numSamples) noexcept
{
    const auto g = activeSettings.phase != 0 ? -activeSettings.inputGain : activeSettings.inputGain;
    const auto peak = scaleAndMeasure<true> (samples, numSamples, g, 0.0f);
    inputChannelPeak[(size_t) channel] = peak;
    blockInputPeak = std::max (blockInputPeak, peak);
}

void ChannelStrip::runOutputStage (float* samples, int channel, int numSamples) noexcept
{
    const auto peak = scaleAndMeasure<false> (samples, numSamples, activeSettings.outputGain, 0.0f);
    outputChannelPeak[(size_t) channel] = peak;
    blockOutputPeak = std::max (blockOutputPeak, peak);
}

GateParameters ChannelStrip::gateParameters() const noexcept
{
    return { gateThresholdLinear, activeSettings.gateRange, activeSettings.gateAttackCoef, activeSettings.gateReleaseCoef,
             activeSettings.gateDetectorCoef };
}

void ChannelStrip::runGate (float* left, float* right, int numSamples) noexcept
{
    const auto result = processGate (gateParameters(), channelState, left, right, numSamples, getVectorPath());
    blockMinGateGain = std::min (blockMinGateGain, result.minimumGain);
    gateOpenState = result.openAtEnd ? 1 : 0;
}

void ChannelStrip::runGateBesideEq (float* left, float* right, GatePlace place, int numSamples) noexcept
{
    const auto result = eqSections.processWithGate (gateParameters(), place, left, right, channelState, numSamples);
    blockMinGateGain = std::min (blockMinGateGain, result.minimumGain);
    gateOpenState = result.openAtEnd ? 1 : 0;
}

CompressorParameters ChannelStrip::compressorParameters() const noexcept
{
    return { activeSettings.compThresholdDb, activeSettings.compRatio, activeSettings.compAttackCoef, activeSettings.compReleaseCoef,
             activeSettings.makeupGain };
}

void ChannelStrip::runCompressor (float* left, float* right, int numSamples) noexcept
{
    blockMinCompGain = std::min (blockMinCompGain,
                                 processCompressor (compressorParameters(), compressorState, left, right, numSamples, getVectorPath()));
}

void ChannelStrip::resetNonFiniteStates() noexcept
{
    // One NaN or infinite sample would otherwise stay in a recursive state for
    // good. A state that is no longer finite restarts from where preparing
    // for playback puts it; finite states are never touched.
    for (auto& channel : channelState)
    {
        for (auto& section : channel.biquadState)
            if (! (isFinite (section[0]) && isFinite (section[1])))
                section = { 0.0f, 0.0f };

        if (! (isFinite (channel.gateEnvelope) && isFinite (channel.gateGain)))
        {
            channel.gateEnvelope = 0.0f;
            channel.gateGain = 1.0f;
        }
    }

    if (! (isFinite (compressorState.compGain) && isFinite (compressorState.makeupGainSmoothed)))
        compressorState = CompressorState {};

    for (auto* states : { &gateKeyState, &compKeyState })
        for (auto& state : *states)
            if (! state.isFinite())
                state = KeyFilterState {};
}

} // namespace velorn
