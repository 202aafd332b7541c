#!/usr/bin/env bash
# Builds the window and writes a picture of it after a search with hits:
#   bash scripts/screenshot.sh [OUT.png]     (default: window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-window.png}")

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEXTSEARCH_BUILD_UI=ON >/dev/null
cmake --build build/release -j "$(nproc)" --target window_screenshot
QT_QPA_PLATFORM=offscreen build/release/tests/window_screenshot "$out"
echo "wrote $out"
