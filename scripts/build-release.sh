#!/usr/bin/env bash
# Installs what is missing and builds the release tree in build/release:
# the named targets, or everything when none is named.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build --preset release -j "$(nproc)" "${targets[@]}"
