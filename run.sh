#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
sentrel_install_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"

program=build/src/app/sentrel
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program"
fi
echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
if command -v xvfb-run >/dev/null 2>&1; then
    echo "Starting the program on a virtual display (xvfb-run); its window is not visible here." >&2
    exec xvfb-run -a "$program"
fi
echo "Run ./run.sh from a desktop session (or install xvfb for a virtual display)." >&2
exit 1
