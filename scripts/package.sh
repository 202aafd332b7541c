#!/usr/bin/env bash
# Builds the packages into build/packages:
#   textsearch_<version>_amd64.deb        the Debian package
#   textsearch-<version>-win64.exe, .zip   the Windows installer (NSIS) and zip
#   bash scripts/package.sh [deb] [windows]     (default: both)
# Installing: sudo apt install ./build/packages/textsearch_<version>_amd64.deb;
# on Windows, run the installer or unpack the zip.
set -euo pipefail
cd "$(dirname "$0")/.."
kinds=("$@")
[[ ${#kinds[@]} -eq 0 ]] && kinds=(deb windows)
mkdir -p build/packages
for kind in "${kinds[@]}"; do
  case "$kind" in
    deb)
      bash scripts/install-deps.sh dpkg-dev
      bash scripts/build-release.sh
      rm -f build/packages/*.deb
      (cd build/release && cpack -G DEB -B "$PWD/../packages" >/dev/null)
      ;;
    windows)
      bash scripts/install-deps.sh g++-mingw-w64-x86-64 nsis
      cmake --preset windows >/dev/null
      cmake --build --preset windows -j "$(nproc)"
      rm -f build/packages/*-win64.exe build/packages/*-win64.zip
      (cd build/windows && cpack -B "$PWD/../packages" >/dev/null)
      ;;
    *) echo "unknown package '$kind' (deb, windows)" >&2; exit 2 ;;
  esac
done
rm -rf build/packages/_CPack_Packages
ls build/packages/*
