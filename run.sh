#!/usr/bin/env bash
# Installs what is missing, builds, prepares the embedded demo database
# beside the executable (first run only) and starts the program.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps

build="${EXPEDORA_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target expedora

scripts/make-demo-db "$build/bin"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Expedora on a virtual display (Xvfb :99)."
  scripts/with-virtual-display "$build/bin/expedora" "$build/expedora-screenshot.png"
else
  exec "$build/bin/expedora"
fi
