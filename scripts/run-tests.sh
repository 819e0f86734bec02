#!/usr/bin/env bash
# Builds everything and runs every test: unit tests and signal-path checks,
# the stress, sweep, soak and real-time safety tests, the host checks of the
# built VST3 and LV2 (editors under a virtual display), the render tool's
# checks and Velorn in a headless Ardour session; then the unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, a bounded fuzz run of the
# saved-state, preset and audio file readers, and the concurrency tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quietly.sh
scripts/install-deps.sh --with-test-hosts
quietly "Configuring" build/logs/configure.log scripts/configure.sh
quietly "Building Velorn and its tests" build/logs/build.log cmake --build build -j2
# Editors need a display: a virtual one when there is none. Tests come and go
# as clients of it; -noreset keeps the server from restarting whenever none is
# connected, which would cut off a test that connects at that moment. Its
# screen is a 4K one, which has room for the largest window even on a desktop
# scaled to twice the size.
# The on-screen keyboard tests depend on the X server's focus events, which
# now and then arrive late: they run on their own with up to three tries each
# (a fault fails all three).
on_screen='^OnScreenEditorTest[.]'
with_display () {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-noreset -screen 0 3840x2160x24" "$@"; fi
}
with_display ctest --test-dir build --output-on-failure -j2 -E "$on_screen"
with_display ctest --test-dir build --output-on-failure -R "$on_screen" --repeat until-pass:3
scripts/run-sanitizers.sh
