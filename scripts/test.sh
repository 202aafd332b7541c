#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests, phase by phase:
#   release    everything in a release build, the window's tests included
#   sanitize   the engine's and the command line's tests under AddressSanitizer and UBSan
#   tsan       the same under ThreadSanitizer, the parallel search's tests among them
#   fuzz       the three fuzz targets (matcher, the walk's tree, the search on threads) for a minute
#   windows    the engine's and the command line's tests built for Windows, under Wine
#   package    the Debian package built and checked (lintian, metadata, manual pages, a run)
# With no argument every phase runs, in this order; with some, those alone:
#   bash scripts/test.sh            bash scripts/test.sh release sanitize
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

release() {
  bash scripts/build-release.sh
  ctest --preset release -j "$jobs"
}

sanitize() {
  bash scripts/install-deps.sh
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j "$jobs"
  ctest --preset sanitize -j "$jobs"
}

tsan() {
  bash scripts/install-deps.sh
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$jobs"
  ctest --preset tsan -j "$jobs"
}

fuzz() { bash scripts/fuzz.sh 60; }

windows() { bash scripts/test-windows.sh; }

package() { bash scripts/check-package.sh; }

phases=("$@")
[[ ${#phases[@]} -eq 0 ]] && phases=(release sanitize tsan fuzz windows package)
for phase in "${phases[@]}"; do
  case "$phase" in
    release | sanitize | tsan | fuzz | windows | package) "$phase" ;;
    *) echo "unknown phase '$phase' (release, sanitize, tsan, fuzz, windows, package)" >&2; exit 2 ;;
  esac
done
