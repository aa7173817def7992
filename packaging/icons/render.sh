#!/usr/bin/env bash
# Renders the PNG sizes of the hicolor theme from pelyx-config.svg (rsvg-convert, Debian
# package librsvg2-bin). Run it after changing the SVG and commit the PNG files with it.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  mkdir -p "$size"
  rsvg-convert -w "$size" -h "$size" pelyx-config.svg -o "$size/pelyx-config.png"
done
