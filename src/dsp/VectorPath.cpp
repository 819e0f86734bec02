/*
 * Picks how wide the vector code may run and converts paths to and from their names. The
 * processor's widest path is the upper bound: a requested path goes through supportedVectorPath(),
 * which lowers it when needed, and the default is worked out once from the environment and then
 * kept.
 */
#include "VectorPath.h"

#include <algorithm>
#include <cstdlib>

namespace velorn
{

VectorPath widestVectorPath() noexcept
{
   #if defined (__x86_64__) || defined (__i386__)
    // GCC's and Clang's checks also ask the operating system whether it saves
    // the wider registers.
    if (__builtin_cpu_supports ("avx512f"))
        return VectorPath::avx512;

    if (__builtin_cpu_supports ("avx2"))
        return VectorPath::avx2;
   #endif

    return VectorPath::baseline;
}

VectorPath supportedVectorPath (VectorPath path) noexcept
{
    // Relies on the enumerators running from narrowest to widest.
    return std::min (path, widestVectorPath());
}

VectorPath defaultVectorPath() noexcept
{
    // A local static is initialised once, even when several threads arrive together, so later
    // changes to the variable have no effect.
    static const auto path = []
    {
        const auto* forced = std::getenv ("VELORN_VECTOR_PATH");
        const auto named = forced != nullptr ? parseVectorPath (forced) : std::nullopt;
        // Without a recognised name the request starts at the widest path and comes down to what
        // the processor supports.
        return supportedVectorPath (named.value_or (VectorPath::avx512));
    }();

    return path;
}

std::vector<VectorPath> supportedVectorPaths()
{
    std::vector<VectorPath> paths;

    for (const auto path : { VectorPath::baseline, VectorPath::avx2, VectorPath::avx512 })
        if (path <= widestVectorPath())
            paths.push_back (path);

    return paths;
}

const char* vectorPathName (VectorPath path) noexcept
{
    switch (path)
    {
        case VectorPath::avx2:   return "avx2";
        case VectorPath::avx512: return "avx512";
        case VectorPath::baseline: break;
    }

   #if defined (__x86_64__) || defined (__i386__)
    return "sse2";
   #else
    return "neon";
   #endif
}

std::optional<VectorPath> parseVectorPath (std::string_view text) noexcept
{
    if (text == "sse2" || text == "baseline" || text == "neon")
        return VectorPath::baseline;

    if (text == "avx2")
        return VectorPath::avx2;

    if (text == "avx512")
        return VectorPath::avx512;

    return std::nullopt;
}

} // namespace velorn
