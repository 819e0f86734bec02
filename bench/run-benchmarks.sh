#!/usr/bin/env bash
# Runs every benchmark: the processor benchmarks (each module and all of
# them per stereo frame, mono, a parameter change every block, silent tails
# against loud audio; medians of five repetitions), then the peer comparison
# with Velorn's VST3 and LV2 and Debian's LSP plug-ins in one process, and
# the window's paint times and the CPU an open window costs.
# --no-peers skips the comparison. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."

peers=1
if [ "${1:-}" = "--no-peers" ]; then
    peers=0
    shift
fi

scripts/install-deps.sh
scripts/configure.sh
cmake --build build -j2 --target velorn_bench velorn_editor_bench velorn_editor_load
# The processor once on each vector path this machine has (its report
# names the path: a missing one falls back to the widest).
for path in sse2 avx2 avx512; do
    VELORN_VECTOR_PATH=$path build/bench/velorn_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done

# The window needs a display: a virtual one when there is none.
on_display=()
if [ -z "${DISPLAY:-}" ]; then
    on_display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
"${on_display[@]}" build/bench/velorn_editor_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
"${on_display[@]}" build/bench/velorn_editor_load 10 1600x760
# The same with an empty window: what JUCE's windowing costs on this display.
"${on_display[@]}" build/bench/velorn_editor_load 10 1600x760 bare
# The gate's focus view, whose scope is the largest picture that moves.
"${on_display[@]}" build/bench/velorn_editor_load 10 1600x760 gate-focus

if [ "$peers" = 1 ]; then
    bench/run-peer-comparison.sh
fi
