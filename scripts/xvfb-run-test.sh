#!/usr/bin/env bash
# Runs one test program on a fresh virtual X display with a white desktop.
# Exits 77 (ctest's skip code) when xvfb-run is not installed.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIP: xvfb-run is not installed (Debian package xvfb)"
  exit 77
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1024x768x24 -wr" "$@"
