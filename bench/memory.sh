#!/usr/bin/env bash
# The memory benchmark: the search's peak resident memory on one folder of
# 200,000 empty subfolders (a) and one of 1,000,000 small files (b), and
# with --cases a,b,c one of 2,000,000 empty subfolders, at -j1, -j3, -j8 and
# the default threads, warm and cold (the page cache dropped before each
# run, which needs root), each against -j1; the trees are made under /work
# (or --place DIR) and removed at the end unless --keep.
#   bench/memory.sh [memory.py options]   (e.g. --modes warm, --compare OTHER/textsearch-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh python3 time
bash scripts/build-release.sh textsearch-cli
python3 bench/memory.py --cli build/release/cli/textsearch-cli "$@"
