#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace velorn
{

/** The vector instructions the EQ's section cascade runs on. Every path does
    the same operations in the same order, lane by lane, with no fused
    multiply-adds, so all of them give the same bits; the wider ones only take
    more lanes per instruction. */
enum class VectorPath
{
    baseline,   ///< four lanes: SSE2 on x86-64 (NEON on ARM)
    avx2,       ///< eight lanes
    avx512      ///< sixteen lanes: every section of both channels in one register
};

/** The widest path this processor and its operating system support. */
VectorPath widestVectorPath() noexcept;

/** path when the processor supports it, otherwise the widest it does. */
VectorPath supportedVectorPath (VectorPath path) noexcept;

/** The path new cascades take: the widest supported one, or a narrower one
    named by the environment variable VELORN_VECTOR_PATH ("sse2", "avx2" or
    "avx512"). Read once per process; an unknown name is ignored. */
VectorPath defaultVectorPath() noexcept;

/** Every path this processor supports, narrowest first. */
std::vector<VectorPath> supportedVectorPaths();

/** "sse2" (or "neon"), "avx2" or "avx512". */
const char* vectorPathName (VectorPath path) noexcept;

/** The path named by text, as vectorPathName names it ("baseline" and "neon" also name the baseline). */
std::optional<VectorPath> parseVectorPath (std::string_view text) noexcept;

#if defined (__x86_64__) || defined (__i386__)
/** Runs body() in code built for AVX2. GCC inlines everything body calls into
    this one function (flatten), so none of the code built for AVX2 is shared
    with the baseline's. Clang inlines only body itself; what that calls then
    runs as baseline code, with the same results. Only for a processor with AVX2. */
template <class Body>
[[gnu::target ("avx2"), gnu::flatten]] inline auto runBuiltForAvx2 (const Body& body) noexcept
{
    return body();
}
#endif

/** Runs body() in code built for path's instructions: the gate's and the
    compressor's loops gain from AVX's three-operand instructions even in
    four lanes, so the AVX-512 path takes the AVX2 code. The same operations
    in the same order on every path (and no fused multiply-adds), so the
    same results. */
template <class Body>
auto runForVectorPath (VectorPath path, const Body& body) noexcept
{
   #if defined (__x86_64__) || defined (__i386__)
    if (path != VectorPath::baseline)
        return runBuiltForAvx2 (body);
   #endif

    return body();
}

} // namespace velorn
