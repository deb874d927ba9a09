#!/usr/bin/env bash
# Renders every icon file and the sign-in logo from icons/logo.svg.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick; the outputs are committed.
set -euo pipefail
cd "$(dirname "$0")"
svg=logo.svg
rsvg-convert -w 432 -h 432 "$svg" -o ../frontend/public/logo.png
for s in 32 128; do rsvg-convert -w $s -h $s "$svg" -o ${s}x${s}.png; done
rsvg-convert -w 256 -h 256 "$svg" -o 128x128@2x.png
# Raw 32 x 32 RGBA (4,096 bytes, rows top to bottom): the default window icon.
convert 32x32.png -depth 8 RGBA:32x32.rgba
for s in 16 24 48 64 256; do rsvg-convert -w $s -h $s "$svg" -o /tmp/sorv-icon-$s.png; done
convert 32x32.png /tmp/sorv-icon-16.png /tmp/sorv-icon-24.png /tmp/sorv-icon-48.png \
        /tmp/sorv-icon-64.png /tmp/sorv-icon-256.png icon.ico
png2icns icon.icns 128x128.png 128x128@2x.png 2>/dev/null || convert 128x128@2x.png icon.icns
rm -f /tmp/sorv-icon-*.png
