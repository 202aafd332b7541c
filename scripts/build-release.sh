#!/usr/bin/env bash
# Installs what is missing and builds the release tree in build/release:
# the named targets, or everything when none is named.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEXTSEARCH_BUILD_UI=ON >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build/release -j "$(nproc)" "${targets[@]}"
