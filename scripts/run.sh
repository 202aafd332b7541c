#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window. Without a display
# it says so and shows the command-line program instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-release.sh textsearch textsearch-cli

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display here, so the window cannot open. The same search from the command line:"
  echo
  build/release/cli/textsearch-cli --help
  echo
  echo "For example: build/release/cli/textsearch-cli -i /usr/include .h uint128"
  exit 0
fi
exec build/release/app/textsearch "$@"
