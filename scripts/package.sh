#!/usr/bin/env bash
# Builds the release tree and the Debian package in build/packages:
#   build/packages/textsearch_<version>_amd64.deb
# A user installs it with: sudo apt install ./textsearch_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh dpkg-dev
bash scripts/build-release.sh
rm -rf build/packages
(cd build/release && cpack -G DEB -B "$PWD/../packages" >/dev/null)
rm -rf build/packages/_CPack_Packages
ls build/packages/*.deb
