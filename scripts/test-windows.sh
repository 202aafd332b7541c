#!/usr/bin/env bash
# Builds the engine, its tests and textsearch-cli for 64-bit Windows with
# MinGW-w64 and runs the engine and command-line tests under wine64, with no
# display; builds the 32-bit textsearch-cli.exe too, which this Wine cannot
# run. Installs the cross compilers, Wine and GoogleTest's sources when
# missing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 googletest nsis p7zip-full

export WINEPREFIX="$PWD/build/wine-prefix"
export WINEDEBUG=-all
export DISPLAY=
# No .NET or browser engine in the prefix: nothing to offer to download.
export WINEDLLOVERRIDES="mscoree,mshtml="
# A prefix of its own, made once, before the test discovery runs programs.
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
# One server and one set of Wine's services for the whole run, started here
# with no tie to the test's output: a server that quits when its last program
# ends races with the next program's start, and services started by a test
# would hold that test's output open.
wineserver --persistent >/dev/null 2>&1
trap 'wineserver --kill || true' EXIT
wine wineboot >/dev/null 2>&1 || true

cmake --preset windows32 >/dev/null
cmake --build --preset windows32 -j "$(nproc)"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
# Now and then (a few runs in a hundred here) Wine fails to start a program
# at all; such a test gets two more tries. A test that fails on its own
# merits fails every time and still fails the run.
ctest --preset windows -j "$(nproc)" --repeat until-pass:3

# The Windows packages: an NSIS installer and a zip, both holding the
# program; the installer is a 32-bit program this machine cannot run, so its
# files are listed, and the program from the zip runs once under Wine.
bash scripts/package.sh windows >/dev/null
installer=build/packages/textsearch-*-win64.exe
zip=build/packages/textsearch-*-win64.zip
listing=$(7z l $installer)
for file in bin/textsearch-cli.exe Uninstall.exe LICENSE.txt; do
  grep -q " $file\$" <<<"$listing" || { echo "the installer lacks $file" >&2; exit 1; }
done
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"; wineserver --kill || true' EXIT
7z x -o"$unpacked" $zip >/dev/null
mkdir -p "$unpacked/tree"
printf 'a needle here\n' > "$unpacked/tree/hit.txt"
found=$(wine "$unpacked"/textsearch-*-win64/bin/textsearch-cli.exe "Z:$unpacked/tree" .txt needle | tr -d '\r')
[[ "$found" == "Z:$unpacked/tree\\hit.txt" ]] || { echo "the zip's textsearch-cli.exe found: '$found'" >&2; exit 1; }
echo "Windows package checks: 1 passed, 0 failed"
