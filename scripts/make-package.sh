#!/usr/bin/env bash
# Builds Velorn and its Debian package, build/velorn_<version>_<arch>.deb,
# which installs the plug-ins in the system plug-in folders:
#     sudo apt install ./build/velorn_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/configure.sh
cmake --build build -j2
(cd build && cpack -G DEB)
