#!/usr/bin/env bash
# Fuzzes the saved-state and preset readers, then the render tool's reader of
# audio files, under AddressSanitizer and UndefinedBehaviorSanitizer, each for
# a bounded time (FUZZ_SECONDS, default 60).
# FUZZ_BUILD names an existing sanitizer build to use (as run-sanitizers.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quietly.sh
seconds="${FUZZ_SECONDS:-60}"
build="${FUZZ_BUILD:-build/fuzz}"

if [ -z "${FUZZ_BUILD:-}" ]; then
    # Every file is instrumented for coverage; only the fuzzer links libFuzzer's main.
    quietly "Configuring the fuzzer" build/logs/fuzz-configure.log env CC=clang CXX=clang++ \
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
        -DVELORN_BUILD_TESTS=OFF -DVELORN_BUILD_FUZZER=ON -DVELORN_SANITIZERS=address,undefined
fi

quietly "Building the fuzzers" build/logs/fuzz-build.log cmake --build "$build" -j2 --target velorn_state_fuzzer velorn_audio_file_fuzzer

# usage: fuzz TARGET CORPUS_FOLDER MAX_LEN "what it reads"
fuzz () {
    local target="$1" corpus="$2" maxLength="$3" what="$4"
    local work="$build/$target-corpus" log="build/logs/$target.log"
    rm -rf "$work"
    mkdir -p "$work"
    cp "tests/fuzz/$corpus"/* "$work/"
    quietly "Fuzzing $what for ${seconds} s" "$log" \
        env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len="$maxLength" \
        -print_final_stats=1 -artifact_prefix="$build/$target-" "$work"
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
}

fuzz velorn_state_fuzzer state-corpus 8192 "the saved-state and preset readers"
fuzz velorn_audio_file_fuzzer audio-corpus 4096 "the render tool's audio file reader"
echo "fuzz: no crash, hang, leak or undefined behaviour in ${seconds} s each"
