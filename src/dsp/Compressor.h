#pragma once

#include "KeyFilter.h"
#include "VectorPath.h"

namespace velorn
{

struct CompressorParameters
{
    float thresholdDb;
    float ratio;
    float attackCoef;
    float releaseCoef;
    float makeupGain;   ///< linear target of the make-up glide
};

struct CompressorState
{
    float compGain = 1.0f;             ///< current gain, linear
    float makeupGainSmoothed = 1.0f;   ///< current make-up, linear
};

/** Compresses one (right == nullptr) or two linked channels over a block,
    in place. Returns the lowest gain of the block (at most 1). The gain
    computer takes the peak of the current sample in dB with a hard knee; the
    attack and release act on the linear gain, and the make-up glides 1 % of
    the remaining way per sample. path: the instructions it runs on. */
float processCompressor (const CompressorParameters& comp, CompressorState& state,
                         float* left, float* right, int numSamples, VectorPath path) noexcept;

/** processCompressor with a detector that hears other signals than the
    compressed ones: the key's filters run from input (see
    findDetectorInput) into detectorLeft and detectorRight beside the
    compressor's own recursion, and the detector hears the peak of what they
    wrote, sample for sample. detectorRight is nullptr when right is. */
float processCompressor (const CompressorParameters& comp, CompressorState& state, float* left, float* right,
                         const KeyPath& key, std::array<KeyFilterState, 2>& keyStates,
                         DetectorInput input, float* detectorLeft, float* detectorRight, int numSamples,
                         VectorPath path) noexcept;

} // namespace velorn
