#!/usr/bin/env bash
# The smallest search: one short file, the search against grep -r and rg,
# each started REPEAT times (default 200), taking turns; median wall times.
#   bench/small.sh [REPEAT]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh ripgrep python3
bash scripts/build-release.sh textsearch-cli
python3 bench/small.py --cli build/release/cli/textsearch-cli --repeat "${1:-200}"
