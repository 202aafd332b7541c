#!/usr/bin/env bash
# Installs from Debian whatever the build and the tests need and the machine
# lacks. Extra package names may be given as arguments.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config    # the build; pkg-config for Qt's own package lookups
  clang libclang-rt-14-dev            # the fuzz target (libFuzzer)
  libicu-dev                          # code-page decoding
  libgtest-dev libbenchmark-dev       # the tests and the micro-benchmarks
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev  # the window and its tests
  qt6-svg-dev                         # the window's icon, an SVG
  qt6-translations-l10n               # Qt's own Chinese words in the results box's menu
  fonts-wqy-zenhei                    # Chinese glyphs for the window's tests and pictures
  libfuse3-dev fuse3                  # the tests' and the share benchmark's own FUSE file systems
  xvfb xauth dbus at-spi2-core python3-pyatspi  # the window met over AT-SPI, as a screen reader meets it
  strace util-linux                   # the system calls of a search of the kernel's file systems, in a mount namespace of its own
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
