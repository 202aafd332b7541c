#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's machine would take it:
# lintian without errors, the AppStream metadata and the desktop entry
# valid, the manual pages rendered without warnings, and the package
# unpacked into a scratch root whose textsearch-cli then searches a tree, and
# the window's tests passing with the package's Song-face rule and the Ming
# face it recommends (the release phase runs them without), and the unpacked
# window read over AT-SPI as a screen reader reads it; then the package
# installed, run, removed and purged on a clean system (piuparts).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh dpkg-dev lintian appstream desktop-file-utils man-db fonts-arphic-uming fontconfig \
  piuparts mmdebstrap
bash scripts/package.sh deb >/dev/null
deb=$(ls build/packages/textsearch_*_amd64.deb)

# Every file the README and the metadata name (the pictures above all) is in git.
python3 scripts/check-named-files.py
lintian --fail-on error "$deb"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root"/usr/share/applications/textsearch.desktop
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(man -l --warnings "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || { echo "$page: $warnings" >&2; exit 1; }
done
mkdir -p "$root/tree/sub"
printf 'a needle here\n' > "$root/tree/sub/hit.txt"
printf 'hay\n' > "$root/tree/miss.txt"
found=$("$root/usr/bin/textsearch-cli" "$root/tree" .txt needle)
[[ "$found" == "$root/tree/sub/hit.txt" ]] || { echo "unpacked textsearch-cli found: '$found'" >&2; exit 1; }
cat > "$root/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <include ignore_missing="no">$root/usr/share/fontconfig/conf.avail/65-textsearch-songti.conf</include>
</fontconfig>
CONF
for family in 宋体 SimSun; do
  face=$(FONTCONFIG_FILE="$root/fonts.conf" fc-match -f '%{family[0]}' "$family")
  [[ "$face" == "AR PL UMing CN" ]] || { echo "$family is drawn in '$face'" >&2; exit 1; }
done
FONTCONFIG_FILE="$root/fonts.conf" QT_QPA_PLATFORM=offscreen build/release/tests/window_tests >/dev/null
bash tests/atspi/run_window_over_atspi.sh "$root/usr/bin/textsearch"
echo "package checks passed: lintian, metadata, manual pages, the unpacked programs, the window over AT-SPI"
# Installed, run, removed and purged on a clean system.
bash tests/debian-clean-system.sh "$deb"
