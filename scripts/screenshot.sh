#!/usr/bin/env bash
# Builds the window and writes a picture of it after a search with hits:
#   bash scripts/screenshot.sh [OUT.png]     (default: window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-window.png}")

bash scripts/build-release.sh window_screenshot
QT_QPA_PLATFORM=offscreen build/release/tests/window_screenshot "$out"
echo "wrote $out"
