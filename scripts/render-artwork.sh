#!/usr/bin/env bash
# Builds the artwork generator and writes a PNG of each skinned window (background with its
# buttons, labels, boxes and sliders in place) plus a sheet of all buttons, released and
# pressed, into the folder given (default docs/artwork/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-$root/docs/artwork}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" --target quendrix_artgen -j "${JOBS:-$(nproc)}"
QT_QPA_PLATFORM=offscreen "$build/res/quendrix_artgen" --preview "$out"
echo "artwork previews written to $out"
