#!/usr/bin/env bash
# Makes the Windows program's icon, app/textsearch.ico, from app/textsearch.svg
# (16 to 256 pixels). Run after changing the picture; the .ico is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh librsvg2-bin icoutils
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 64 256; do
  rsvg-convert -w $size -h $size app/textsearch.svg -o "$work/$size.png"
done
icotool -c -o app/textsearch.ico "$work"/{16,24,32,48,64}.png -r "$work/256.png"
