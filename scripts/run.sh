#!/usr/bin/env bash
# Installs what is missing, builds, and starts the configuration window with a simulated
# receiver attached (on a pseudo-terminal listed among the serial ports): choose that
# port in the Serial Port list, or Auto, and press Connect.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Its own build folder: the tests build the default type in build/.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build-release pelyx-config pelyx pelyx-sim
exec build-release/app/pelyx-config --simulator "$@"
