#!/usr/bin/env bash
# Installs the Windows installer INSTALLER silently into a Wine prefix of its
# own, as a user's fresh Windows would take it, and checks what it put there:
# the installed textsearch-cli.exe searches a tree, the installed window
# starts and shows itself and closes on request, the Start-menu entries and
# the uninstall record are there, and the silent uninstaller takes every
# installed file, entry and record away again. Runs on an X display (DISPLAY).
#   bash tests/windows-installer.sh INSTALLER
set -euo pipefail
installer=$(realpath "$1")
here=$(dirname "$0")
[[ -n "${DISPLAY:-}" ]] || { echo "no X display for the window" >&2; exit 1; }

scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix"
export WINEDEBUG=-all
# Nothing to download, and no menu entries written into this user's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
stop() {
  wineserver --kill >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap stop EXIT
sh "$here/plain-wine-prefix.sh" "$WINEPREFIX"

checks=0
fail() { echo "installer: $*" >&2; exit 1; }
passed() { checks=$((checks + 1)); }

root="$WINEPREFIX/drive_c/Program Files/textsearch"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
record='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\textsearch'

wine "$installer" /S || fail "the silent install failed"
for file in bin/textsearch.exe bin/textsearch-cli.exe LICENSE.txt Uninstall.exe; do
  [[ -f "$root/$file" ]] || fail "nothing installed at Program Files\\textsearch\\$file"
done
installed=$(cd "$root" && find . -type f | sort)
passed

# The Start menu: the window, the console with textsearch-cli, the uninstaller.
folder=$(find "$menu" -mindepth 1 -maxdepth 1 -type d -name 'textsearch*')
[[ -n "$folder" ]] || fail "no Start-menu folder"
# Each entry names what it starts, as a path (and the console's argument
# as UTF-16 text).
for entry in '岚舟文本文件搜索工具.lnk=C:\Program Files\textsearch\bin\textsearch.exe' \
             'textsearch-cli.lnk="C:\Program Files\textsearch\bin\textsearch-cli.exe" --help' \
             'Uninstall.lnk=C:\Program Files\textsearch\Uninstall.exe'; do
  name=${entry%%=*}
  [[ -f "$folder/$name" ]] || fail "no Start-menu entry $name"
  texts=$(strings -a "$folder/$name"; strings -a -el "$folder/$name")
  grep -qF -- "${entry#*=}" <<<"$texts" || fail "the Start-menu entry $name does not start ${entry#*=}"
done
passed

# The uninstall record names the window as its icon and the uninstaller.
query=$(wine reg query "$record" 2>/dev/null | tr -d '\r')
grep -qF 'DisplayIcon    REG_SZ    C:\Program Files\textsearch\bin\textsearch.exe' <<<"$query" \
  || fail "the uninstall record's icon is not the installed window: $(grep DisplayIcon <<<"$query")"
grep -qF 'UninstallString    REG_SZ    "C:\Program Files\textsearch\Uninstall.exe"' <<<"$query" \
  || fail "the uninstall record does not name the uninstaller"
passed

mkdir -p "$scratch/tree/sub"
printf 'a needle here\n' > "$scratch/tree/sub/hit.txt"
printf 'hay\n' > "$scratch/tree/miss.txt"
found=$(wine 'C:\Program Files\textsearch\bin\textsearch-cli.exe' "Z:$scratch/tree" .txt needle | tr -d '\r')
[[ "$found" == "Z:$scratch/tree\\sub\\hit.txt" ]] || fail "the installed textsearch-cli.exe found '$found'"
passed

# The installed window: its top-level window, under its own caption, shown
# on the display; asked to close (WM_CLOSE), it closes and its program ends.
wine 'C:\Program Files\textsearch\bin\textsearch.exe' &
window_program=$!
window=
for _ in $(seq 150); do
  # Whole outputs first: a reader that stops early would break the pipe.
  windows=$(xwininfo -root -tree 2>/dev/null || true)
  window=$(awk '/"岚舟文本文件搜索工具": \("textsearch.exe"/ && !found {print $1; found = 1}' <<<"$windows")
  [[ -n "$window" ]] && grep -q 'Map State: IsViewable' <<<"$(xwininfo -id "$window" 2>/dev/null || true)" && break
  window=
  sleep 0.1
done
[[ -n "$window" ]] || fail "the installed textsearch.exe showed no window"
wine taskkill /im textsearch.exe >/dev/null 2>&1 || fail "the window could not be asked to close"
for _ in $(seq 100); do kill -0 "$window_program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$window_program" 2>/dev/null && fail "the window did not close when asked"
wait "$window_program" || fail "the window's program ended with status $?"
passed

# The uninstaller runs a copy of itself from the temporary folder; the
# prefix's server ends once that copy has.
wine "$root/Uninstall.exe" /S || fail "the silent uninstall failed"
wineserver --wait
left=$(cd "$root" 2>/dev/null && find . -type f | sort || true)
[[ -z "$left" ]] || fail "the uninstaller left: $left (of $installed)"
[[ ! -e "$root" ]] || fail "the uninstaller left the folder Program Files\\textsearch"
[[ ! -e "$folder" ]] || fail "the uninstaller left the Start-menu folder"
wine reg query "$record" >/dev/null 2>&1 && fail "the uninstaller left the uninstall record"
passed

echo "installer checks: $checks passed"
