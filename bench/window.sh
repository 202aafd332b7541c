#!/usr/bin/env bash
# The window against textsearch-cli on trees with 100,000 and 1,000,000 hits:
# the real window on an X server of its own (an Xvfb, once without and once
# with a window manager), from the press of "搜索" to the results box painted
# and on the display, beside the same search from the command line and the
# press with the offscreen platform. Warm runs, the programs alternating,
# median of 5 (3 for the million). With --windows, also the Win32 window
# under Wine on the smaller tree: its press, the same search into a plain
# list, and its results box alone, one run.
#   bench/window.sh [--windows]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh time python3 xvfb xauth twm x11-utils
bash scripts/build-release.sh textsearch-cli window_timing
windows=
if [[ "${1:-}" == --windows ]]; then windows=1; fi

# A tree of FOLDERS folders of 1,000 small files, each holding the needle.
make_tree() {
  local folder=$1 folders=$2
  [[ -f "$folder/.complete" ]] && return
  python3 - "$folder" "$folders" <<'PY'
import os, sys
root, folders = sys.argv[1], int(sys.argv[2])
for d in range(folders):
    sub = os.path.join(root, f"folder{d:04}")
    os.makedirs(sub, exist_ok=True)
    for f in range(1000):
        with open(os.path.join(sub, f"file{f:04}.txt"), "w") as out:
            out.write(f"line one\nthe needle is in file {f} of folder {d}\n")
open(os.path.join(root, ".complete"), "w").close()
PY
}

xvfb=
manager=
stop() {
  [[ -n "$manager" ]] && kill "$manager" 2>/dev/null
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  return 0
}
trap stop EXIT
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$displayfile" ]] && break; sleep 0.1; done
display=":$(head -n1 "$displayfile")"
rm -f "$displayfile"

# One run of the window: "PRESS PAINTED LINES".
window() { QT_QPA_PLATFORM=$1 DISPLAY=$display build/release/bench/window_timing "$2" .txt needle 2>/dev/null; }
cli() { /usr/bin/time -f %e build/release/cli/textsearch-cli "$1" .txt needle 2>&1 >/dev/null | tail -1; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { python3 -c "print(f'{$1 / $2:.2f}x')"; }

echo "| hits | textsearch-cli | window on X, press to painted | with a window manager | offscreen press | window on X / CLI | with manager / CLI |"
echo "|---|---|---|---|---|---|---|"
for tree in "build/bench-hits 100 5" "build/bench-hits-1m 1000 3"; do
  read -r folder folders runs <<<"$tree"
  make_tree "$folder" "$folders"
  cli "$folder" >/dev/null  # warm the page cache
  cli_times=() x_times=() wm_times=() offscreen_times=()
  lines=0
  for _ in $(seq "$runs"); do
    cli_times+=("$(cli "$folder")")
    read -r _ painted lines <<<"$(window xcb "$folder")"
    x_times+=("$painted")
    read -r pressed _ _ <<<"$(window offscreen "$folder")"
    offscreen_times+=("$pressed")
  done
  # Windows placed where they ask, without waiting for a click; the X
  # server's own font for the frames.
  printf 'RandomPlacement\nUsePPosition "on"\n' > build/twmrc
  for font in TitleFont ResizeFont MenuFont IconFont IconManagerFont; do echo "$font \"fixed\"" >> build/twmrc; done
  DISPLAY=$display twm -f build/twmrc >/dev/null 2>&1 &
  manager=$!
  sleep 0.5
  for _ in $(seq "$runs"); do
    read -r _ painted _ <<<"$(window xcb "$folder")"
    wm_times+=("$painted")
  done
  kill "$manager" 2>/dev/null || true
  wait "$manager" 2>/dev/null || true
  manager=
  c=$(printf '%s\n' "${cli_times[@]}" | median)
  x=$(printf '%s\n' "${x_times[@]}" | median)
  w=$(printf '%s\n' "${wm_times[@]}" | median)
  o=$(printf '%s\n' "${offscreen_times[@]}" | median)
  echo "| $lines | $c s | $x s | $w s | $o s | $(ratio "$x" "$c") | $(ratio "$w" "$c") |"
done

if [[ -n "$windows" ]]; then
  bash scripts/install-deps.sh g++-mingw-w64-x86-64 googletest
  source scripts/wine-env.sh
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target win32_window_timing >/dev/null
  echo "Win32 window under Wine: $(wine build/windows/bench/win32_window_timing.exe "$(winepath -w "$(realpath build/bench-hits)")" .txt needle | tr -d '\r' | tr '\n' ';')"
fi
