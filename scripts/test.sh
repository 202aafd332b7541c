#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a
# release build, the engine's and the command line's tests once more under
# AddressSanitizer and UBSan, the fast matcher's fuzz target for a minute,
# and the engine's and the command line's tests built for Windows, under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

bash scripts/build-release.sh
ctest --test-dir build/release --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTEXTSEARCH_SANITIZE=ON -DTEXTSEARCH_BUILD_UI=OFF
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

bash scripts/fuzz.sh 60

bash scripts/test-windows.sh
