#!/usr/bin/env bash
# Proves the Debian package DEB on a clean system with Debian's own tool:
# piuparts installs it, with only what it depends on, into a minimal chroot
# that mmdebstrap makes from Debian's registry, runs the checks of
# tests/piuparts inside (a search by textsearch-cli; the window on an Xvfb
# in the chroot, with its icon; the captions' face from what the package
# recommends), then removes and purges it and fails on anything left
# behind. Needs root; takes about a minute and a half.
#   bash tests/debian-clean-system.sh DEB
set -euo pipefail
deb=$(realpath "$1")
here=$(realpath "$(dirname "$0")")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mmdebstrap --quiet --variant=minbase --format=tar "$suite" "$scratch/base.tar.gz" "$mirror"
if ! piuparts --distribution="$suite" --mirror="$mirror main" --basetgz="$scratch/base.tar.gz" \
    --no-upgrade-test --scriptsdir="$here/piuparts" "$deb" > "$scratch/piuparts.log" 2>&1; then
  grep -E 'clean system|ERROR|FAIL' "$scratch/piuparts.log" >&2 || tail -n 40 "$scratch/piuparts.log" >&2
  echo "piuparts failed on $deb" >&2
  exit 1
fi
grep -E 'clean system|PASS' "$scratch/piuparts.log"
