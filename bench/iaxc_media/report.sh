#!/usr/bin/env bash
# Runs the media benchmarks and prints each case as a share of one core.
# Usage: bench/iaxc_media/report.sh [build dir]
set -euo pipefail
build=${1:-build}
"$build/bench/iaxc_media/iaxc_media_bench" --benchmark_format=csv 2>/dev/null |
  awk -F, 'NR > 1 && $1 ~ /^"/ {
      gsub(/"/, "", $1); gsub(/"/, "", $8)
      # cpu_time is in ms per second of audio, so ms / 10 = percent of one core; the two-way
      # call cases run both clients, so one client is half of that
      share = $1 ~ /^twoWayCallSecond/ ? $4 / 20 : $4 / 10
      printf "%-45s %8.3f ms per audio second  %7.3f %% of a core  %s\n", $1, $4, share, $8 }'
# Mouth-to-ear delay through two engines (about a minute of calls).
if [[ -x "$build/bench/iaxc_media/iaxc_delay_bench" ]]; then
  "$build/bench/iaxc_media/iaxc_delay_bench" 2>/dev/null
fi
