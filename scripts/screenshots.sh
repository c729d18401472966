#!/usr/bin/env bash
# Renders the main window to PNG into docs/screenshots/ (offscreen Qt): the
# empty document and one picture per object kind with that object selected,
# in English and in Chinese. Files: mainwindow-{en,zh}[-<kind>].png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BEAMDESK_BUILD_DIR:-$root/build}"
out="${1:-$root/docs/screenshots}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target beamdesk-screenshots

mkdir -p "$out"
# The offscreen screen is 800 x 600 device pixels; at a scale of 0.625 it is
# 1280 x 960 logical pixels, room for the 1280 x 800 window the pictures show.
# The pictures themselves are drawn at logical size, one pixel each.
export QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=0.625 QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough
export LC_ALL=C.UTF-8
for lang in EN_US ZH_CN; do
  "$build/bin/beamdesk-screenshots" "$out" "$lang"
done
