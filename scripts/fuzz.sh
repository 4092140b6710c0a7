#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target, default 10]. Exits non-zero on a crash.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-10}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENDRIX_FUZZ=ON -DQUENDRIX_SANITIZE=address,undefined -DBUILD_TESTING=ON -DQUENDRIX_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=undefined" >/dev/null
cmake --build "$build" --target fuzzers -j "${JOBS:-2}"

status=0
found=0
while IFS= read -r fuzzer; do
  found=1
  name=$(basename "$fuzzer")
  # Seeds live beside the target's source: tests/fuzz/<folder>/corpus.
  folder=$(basename "$(dirname "$fuzzer")")
  seeds=$root/tests/fuzz/$folder/corpus
  work=$build/corpus/$name
  mkdir -p "$work" "$build/artifacts"
  echo "== $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$name-" "$work" "$seeds" 2>"$build/$name.log"; then
    echo "!! $name failed; see $build/$name.log and $build/artifacts/" >&2
    tail -n 40 "$build/$name.log" >&2
    status=1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$name.log" || true
done < <(find "$build/tests/fuzz" -type f -name '*_fuzzer' -perm -u+x | sort)

if [ "$found" = 0 ]; then
  echo "no fuzz targets were built" >&2
  exit 1
fi
exit "$status"
