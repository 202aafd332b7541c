#!/usr/bin/env bash
# The window against textsearch-cli on a tree with 100,000 hits: the time
# of the press of "搜索" (offscreen) and of the same search from the command
# line, median of 3 warm runs each. With --windows, also the Win32 window
# under Wine: its press, the same search into a plain list, and its results
# box alone (100,000 lines in batches, 5,000 line by line), one run.
#   bench/window.sh [--windows] [FOLDER]    (default build/bench-hits)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh time python3
bash scripts/build-release.sh textsearch-cli window_timing
export QT_QPA_PLATFORM=offscreen
windows=
if [[ "${1:-}" == --windows ]]; then windows=1; shift; fi
folder=${1:-build/bench-hits}
if [[ ! -f "$folder/.complete" ]]; then
  python3 - "$folder" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(100):
    sub = os.path.join(root, f"folder{d:03}")
    os.makedirs(sub, exist_ok=True)
    for f in range(1000):
        with open(os.path.join(sub, f"file{f:04}.txt"), "w") as out:
            out.write(f"line one\nthe needle is in file {f} of folder {d}\n")
open(os.path.join(root, ".complete"), "w").close()
PY
fi
median() { sort -n | sed -n 2p; }
build/release/bench/window_timing "$folder" .txt needle >/dev/null  # warm
window=$(for _ in 1 2 3; do build/release/bench/window_timing "$folder" .txt needle | cut -d' ' -f1; done | median)
lines=$(build/release/bench/window_timing "$folder" .txt needle | cut -d' ' -f3)
cli=$(for _ in 1 2 3; do
  /usr/bin/time -f %e build/release/cli/textsearch-cli "$folder" .txt needle 2>&1 >/dev/null | tail -1
done | median)
echo "| search with 100,000 hits | time |"
echo "|---|---|"
echo "| window (press of 搜索, $lines lines) | $window s |"
echo "| textsearch-cli | $cli s |"
echo "window / CLI: $(python3 -c "print(f'{$window / $cli:.2f}x')")"

if [[ -n "$windows" ]]; then
  bash scripts/install-deps.sh g++-mingw-w64-x86-64 googletest
  source scripts/wine-env.sh
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target win32_window_timing >/dev/null
  echo "Win32 window under Wine: $(wine build/windows/bench/win32_window_timing.exe "$(winepath -w "$(realpath "$folder")")" .txt needle | tr -d '\r' | tr '\n' ';')"
fi
