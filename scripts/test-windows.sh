#!/usr/bin/env bash
# Builds the engine, its tests and textsearch-cli for 64-bit Windows with
# MinGW-w64 and runs the engine and command-line tests under wine64, with no
# display; builds the 32-bit textsearch-cli.exe too, which this Wine cannot
# run. Installs the cross compilers, Wine and GoogleTest's sources when
# missing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 googletest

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
