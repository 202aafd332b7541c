#!/usr/bin/env bash
# The search under process limits (ulimit -v 131072/262144/524288 KiB, -n 16
# and 32, -u 4) at -j1, -j2, -j8, -j64 and the default threads, as an
# unprivileged user (as root: a throwaway user, made and removed), on
# /usr/include and, for -n and -u, on the share model at 2 ms; each run's
# exit status, hits, stderr lines, list against -j1's and time, ended after
# 200 s. Needs /dev/fuse for the share.
#   bench/limits.sh [limits.py options]   (e.g. --compare OTHER/textsearch-cli, --share-limits '')
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh python3
bash scripts/build-release.sh textsearch-cli share_fs
python3 bench/limits.py --cli build/release/cli/textsearch-cli --share-fs build/release/bench/share_fs "$@"
