#!/usr/bin/env bash
# Starts the phone offscreen N times (default 10) and prints the median, fastest and slowest
# time from process start to the main window shown, and the idle resident memory.
# Usage: bench/app/report.sh [build dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/.config" \
  XDG_DATA_HOME="$scratch/.local/share" XDG_CACHE_HOME="$scratch/.cache" QT_QPA_PLATFORM=offscreen
for _ in $(seq "$runs"); do
  "$build/bench/app/quendrix_startup_probe" 2>/dev/null | tail -n 1
done | sed -E 's/.*"shown_ms":([0-9.]+),"idle_rss_kb":([0-9]+).*/\1 \2/' | sort -n |
  awk '{ ms[NR] = $1; rss += $2 } END {
      if (NR == 0) { print "no runs completed"; exit 1 }
      printf "start to main window: median %.0f ms, fastest %.0f ms, slowest %.0f ms (%d runs)\n",
             ms[int((NR + 1) / 2)], ms[1], ms[NR], NR
      printf "idle resident memory: %.1f MB on average\n", rss / NR / 1024 }'
