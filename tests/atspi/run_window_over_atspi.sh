#!/usr/bin/env bash
# Starts the window on an X server of its own (Xvfb) with a private session
# bus and the accessibility bus on it, as a desktop session has them, and
# checks what a screen reader meets there (window_over_atspi.py). The
# desktop's launcher (xdg-open) is a stand-in that notes what it is given.
#   run_window_over_atspi.sh WINDOW_PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
launcher=$(mktemp -d)
display=$((100 + RANDOM % 400))
cleanup() {
  [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tree" "$launcher"
}
trap cleanup EXIT
printf 'a needle\n' > "$tree/a.txt"
printf 'needle\n' > "$tree/b.txt"
printf 'hay\n' > "$tree/c.txt"
printf '#!/bin/sh\nprintf "%%s" "$1" > "%s/opened.part" && mv "%s/opened.part" "%s/opened"\n' \
  "$launcher" "$launcher" "$launcher" > "$launcher/xdg-open"
chmod +x "$launcher/xdg-open"
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$display" ]] && break; sleep 0.1; done
export DISPLAY=":$display"
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  bus=$!
  PATH="$4:$PATH" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$1" >/dev/null 2>&1 &
  window=$!
  status=0
  /usr/bin/python3 "$2/window_over_atspi.py" "$3" "$4/opened" || status=$?
  kill "$window" "$bus" 2>/dev/null || true
  exit $status
' bash "$program" "$here" "$tree" "$launcher" 2> >(grep -v "Failed to set fd limit" >&2)
