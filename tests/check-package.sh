#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a temporary
# folder (no system install) and checks what it holds: the version, a valid
# LV2 bundle, VST3 and LV2 binaries that load in a host, and the render tool.
# usage: check-package.sh BUILD_DIR HOST_TESTS_BINARY LV2_URI VERSION_FILE
set -euo pipefail
build="$1"
host_tests="$2"
uri="$3"
version="$(head -n 1 "$4")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
package="$(ls "$work/out"/velorn_*.deb)"
echo "built $(basename "$package")"

info="$(dpkg-deb --info "$package")"
grep -q "^ Version: $version\$" <<< "$info" || { echo "package version is not $version"; exit 1; }
[ "$(basename "$package")" = "velorn_${version}_$(dpkg --print-architecture).deb" ] || { echo "unexpected package name"; exit 1; }

dpkg-deb -x "$package" "$work/root"
usr="$work/root/usr"

# (Output captured first: grep -q would stop reading early, and pipefail
# would count the writer's broken pipe as a failure.)
lv2="$(LV2_PATH="$usr/lib/lv2" lv2info "$uri")"
grep -q "Port 1:" <<< "$lv2" || { echo "lv2info does not read the unpacked bundle"; exit 1; }

VELORN_CHECK_VST3_BUNDLE="$usr/lib/vst3/Velorn.vst3" VELORN_CHECK_LV2_FOLDER="$usr/lib/lv2" \
    "$host_tests" --gtest_filter='HostCheck.Vst3LoadsWithItsParametersLayoutsAndNoLatency:HostCheck.Lv2LoadsUnderItsUriWithItsParameters'

[ "$("$usr/bin/velorn-render" --version)" = "velorn-render $version" ] || { echo "velorn-render --version is wrong"; exit 1; }
help="$("$usr/bin/velorn-render" --help)"
grep -q "^usage: velorn-render" <<< "$help" || { echo "velorn-render --help prints no usage"; exit 1; }
[ -x "$usr/bin/velorn" ] || { echo "no standalone application"; exit 1; }
[ -f "$usr/share/applications/velorn.desktop" ] || { echo "no desktop entry"; exit 1; }
# The menu shows the entry with the icon it names, and finds its window by class.
icon="$(sed -n 's/^Icon=//p' "$usr/share/applications/velorn.desktop")"
[ -n "$icon" ] && [ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || { echo "the desktop entry's icon is not installed"; exit 1; }
grep -q '^StartupWMClass=Velorn$' "$usr/share/applications/velorn.desktop" || { echo "the desktop entry does not name the window's class"; exit 1; }
desktop-file-validate "$usr/share/applications/velorn.desktop" || { echo "the desktop entry is not valid"; exit 1; }
echo "package $version: unpacked bundles valid and loading"
