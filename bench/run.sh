#!/usr/bin/env bash
# The benchmark: installs grep's rivals when missing, builds textsearch-cli,
# builds the corpus (once per seed) and prints the comparison table.
#   bench/run.sh [REPEAT]    (default 5; CORPUS=dir to place the corpus)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh ripgrep ugrep time python3
bash scripts/build-release.sh textsearch-cli
source bench/corpus.sh
python3 bench/compare.py --cli build/release/cli/textsearch-cli --corpus "$corpus" --repeat "${1:-5}"
