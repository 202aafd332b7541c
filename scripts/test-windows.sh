#!/usr/bin/env bash
# Builds the engine, textsearch-cli, the Win32 window and their tests for
# 64-bit Windows with MinGW-w64 and runs the tests under wine64 (the window's
# on an Xvfb display of their own when none is set); builds the 32-bit
# programs too, which this machine cannot run; then installs, runs and
# uninstalls the Windows installer. Installs the cross compilers, Wine, Xvfb
# and GoogleTest's sources when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh g++-mingw-w64-x86-64 g++-mingw-w64-i686 googletest nsis p7zip-full x11-utils binutils
source scripts/wine-env.sh

cmake --preset windows32 >/dev/null
cmake --build --preset windows32 -j "$(nproc)"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# Both builds' programs: the window a GUI program, and neither needs a DLL
# beside it (only the system's own).
for build in windows windows32; do
  for program in build/$build/app/textsearch.exe build/$build/cli/textsearch-cli.exe; do
    headers=$(x86_64-w64-mingw32-objdump -p "$program")
    dlls=$(grep 'DLL Name' <<<"$headers" | awk '{print tolower($3)}' | sort -u | tr '\n' ' ')
    for dll in $dlls; do
      case "$dll" in
        kernel32.dll|user32.dll|gdi32.dll|shell32.dll|comctl32.dll|msvcrt.dll|advapi32.dll|ole32.dll|oleaut32.dll|ws2_32.dll|api-ms-win-*) ;;
        *) echo "$program needs $dll beside it" >&2; exit 1 ;;
      esac
    done
  done
  grep -q 'Subsystem.*(Windows GUI)' <<<"$(x86_64-w64-mingw32-objdump -p build/$build/app/textsearch.exe)" \
    || { echo "build/$build/app/textsearch.exe is not a GUI program" >&2; exit 1; }
done
# Now and then (a few runs in a hundred here) Wine fails to start a program
# at all; such a test gets two more tries. A test that fails on its own
# merits fails every time and still fails the run.
ctest --preset windows -j "$(nproc)" --repeat until-pass:3

# The Windows packages: the NSIS installer is installed, run and uninstalled
# in a fresh prefix of its own; the program from the zip runs once.
bash scripts/package.sh windows >/dev/null
bash tests/windows-installer.sh build/packages/textsearch-*-win64.exe
zip=build/packages/textsearch-*-win64.zip
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"; wine_env_stop' EXIT
7z x -o"$unpacked" $zip >/dev/null
mkdir -p "$unpacked/tree"
printf 'a needle here\n' > "$unpacked/tree/hit.txt"
found=$(wine "$unpacked"/textsearch-*-win64/bin/textsearch-cli.exe "Z:$unpacked/tree" .txt needle | tr -d '\r')
[[ "$found" == "Z:$unpacked/tree\\hit.txt" ]] || { echo "the zip's textsearch-cli.exe found: '$found'" >&2; exit 1; }
echo "zip check passed"
