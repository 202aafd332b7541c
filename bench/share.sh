#!/usr/bin/env bash
# The shared-drive benchmark: the search, ripgrep, grep and the floor on a
# FUSE model of a share (bench/share_fs.cpp: every request answered after a
# round trip, one link of 1 Gbit/s), mounted afresh for every run, at round
# trips of 0.5, 2 and 10 ms, on /usr/include (929 folders), median of REPEAT
# rounds. A run longer than --timeout (300 s) is ended. Needs /dev/fuse.
#   bench/share.sh [REPEAT] [share.py options]   (default 3; e.g. --only textsearch-cli,rg)
#   bench/share.sh 3 --only textsearch-cli --compare OTHER/textsearch-cli   # two builds, taking turns
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh ripgrep python3
bash scripts/build-release.sh textsearch-cli read_floor share_fs
repeat=${1:-3}
shift || true
python3 bench/share.py --cli build/release/cli/textsearch-cli --floor build/release/bench/read_floor \
  --share-fs build/release/bench/share_fs --repeat "$repeat" "$@"
