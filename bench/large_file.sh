#!/usr/bin/env bash
# One large file: time and peak memory of textsearch-cli (on one thread, and
# at its default threads, which search the file together) on a 1 GiB and a
# 3 GiB file of ASCII log text with the word at its very end, warm, beside
# the time `dd` takes to read the same file into memory in 1 MiB blocks (the
# speed of reading it) and the time of grep -lF.
#   bench/large_file.sh [FOLDER]    (default build/bench-large)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh time python3 bc
bash scripts/build-release.sh textsearch-cli
cli=build/release/cli/textsearch-cli
folder=${1:-build/bench-large}
word=xylophage_quartz

make_file() {  # size in MiB, path
  [[ -f "$2" && $(stat -c %s "$2") -ge $(($1 << 20)) ]] && return
  python3 - "$1" "$2" "$word" <<'PY'
import random, sys
sys.path.insert(0, "bench")
import make_corpus
size, path, word = int(sys.argv[1]) << 20, sys.argv[2], sys.argv[3]
rng = random.Random(7)
lines = make_corpus.pool(rng, make_corpus.log_line, 20000)
blocks = [make_corpus.text_of(rng, lines, 8 << 20).encode("ascii") for _ in range(4)]
with open(path, "wb") as out:
    written = 0
    while written < size:
        block = rng.choice(blocks)
        out.write(block)
        written += len(block)
    out.write(f"\n{word}\n".encode())
PY
}

measure() {  # label, command...
  local label=$1; shift
  local best=""
  for _ in 1 2 3; do
    local line
    line=$( { /usr/bin/time -f "%e %M" "$@" >/dev/null; } 2>&1 | tail -1)
    best+="$line"$'\n'
  done
  # Median of three runs by time; the highest peak memory.
  local median peak
  median=$(printf '%s' "$best" | sort -n | sed -n 2p | cut -d' ' -f1)
  peak=$(printf '%s' "$best" | cut -d' ' -f2 | sort -n | tail -1)
  printf '| %s | %s s | %.0f MB/s | %.1f MB |\n' "$label" "$median" \
    "$(echo "$size_mb / $median" | bc -l)" "$(echo "$peak / 1024" | bc -l)"
}

mkdir -p "$folder"
echo "| run | time | speed | peak memory |"
echo "|---|---|---|---|"
for mib in 1024 3072; do
  sub="$folder/$mib"
  mkdir -p "$sub"
  make_file "$mib" "$sub/large.log"
  size_mb=$(echo "$(stat -c %s "$sub/large.log") / 1048576" | bc -l)
  cat "$sub/large.log" >/dev/null  # warm
  measure "dd bs=1M, $mib MiB" dd if="$sub/large.log" of=/dev/null bs=1M status=none
  measure "grep -lF, $mib MiB" grep -lF "$word" "$sub/large.log"
  measure "textsearch-cli -j1, $mib MiB" "$cli" -j1 "$sub" '*.*' "$word"
  measure "textsearch-cli, $mib MiB" "$cli" "$sub" '*.*' "$word"
  measure "textsearch-cli -i, $mib MiB" "$cli" -i "$sub" '*.*' "$word"
  measure "textsearch-cli -u, $mib MiB" "$cli" -u "$sub" '*.*' "$word"
done
