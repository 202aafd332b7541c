#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) and
# runs the three at once for the given number of seconds (default 600): the fast
# matcher and the literal text loading must agree on every file, search text,
# setting and code page tried (fuzz_text_match), the walk's tree that the
# threads share must hand on what one walk meets, in its order, whatever
# order its work is done in (fuzz_walk_tree), and the search on several
# threads must give the list,
# the problems and the count of the search on one, on the disk and on a share
# whose every request waits (fuzz_ordered_search). A disagreement stops that
# target and leaves the input in
# build/fuzz/tests/<target>-crash-*.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: bash scripts/fuzz.sh [SECONDS]" >&2; exit 2; }

bash scripts/install-deps.sh
cmake --preset fuzz -DTEXTSEARCH_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
ctest --preset fuzz --timeout $((seconds + 300))
