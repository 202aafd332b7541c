#!/usr/bin/env bash
# The cold-disk benchmark: the page cache dropped before every run, the
# search against ripgrep, grep and the floor (read_floor: the tree listed and
# read whole with 2 to 64 threads, nothing searched), on the benchmark corpus
# and on /usr/share (or the trees given), median of REPEAT rounds. Needs root.
#   bench/cold.sh [REPEAT] [TREE ...]     (default 3; CORPUS=dir to place the corpus)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $(id -u) -ne 0 || ! -w /proc/sys/vm/drop_caches ]]; then
  echo "bench/cold.sh drops the page cache before every run, which needs root: run it as root" >&2
  exit 1
fi
bash scripts/install-deps.sh ripgrep python3
bash scripts/build-release.sh textsearch-cli read_floor
source bench/corpus.sh
repeat=${1:-3}
shift || true
trees=()
for tree in "$@"; do trees+=(--tree "$tree"); done
python3 bench/cold.py --cli build/release/cli/textsearch-cli --floor build/release/bench/read_floor \
  --corpus "$corpus" --repeat "$repeat" "${trees[@]}"
