#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the 32 x 32 window icons from their drawings. The PNGs are
# committed, so building needs no SVG renderer; run this after editing an
# SVG (needs rsvg-convert: apt-get install librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for icon in torvelin torvelin-canvas; do
  rsvg-convert --width 32 --height 32 "$icon.svg" --output "$icon.png"
done
