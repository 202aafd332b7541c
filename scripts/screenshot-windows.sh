#!/usr/bin/env bash
# Builds the Win32 window and writes a picture of it, running under Wine,
# after a search with hits:
#   bash scripts/screenshot-windows.sh [OUT.png]     (default: window-windows.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-window-windows.png}")

bash scripts/install-deps.sh g++-mingw-w64-x86-64 googletest
source scripts/wine-env.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target win32_window_screenshot
bmp=$(mktemp --suffix=.bmp)
trap 'rm -f "$bmp"; wine_env_stop' EXIT
wine build/windows/tests/win32_window_screenshot.exe "$bmp"
python3 scripts/bmp_to_png.py "$bmp" "$out"
echo "wrote $out"
