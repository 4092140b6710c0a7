#!/usr/bin/env bash
# Retakes the pictures in docs/screenshots/ (or DIR), each on a virtual X display: the login,
# phonebook, recent-calls, About and feedback windows, and the whole phone signing in to the
# test PBX and calling its echo extension. Builds first.
#
#   scripts/screenshots.sh [DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
out=${1:-$root/docs/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Caches and keys stay out of the real home.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/.config" \
  XDG_DATA_HOME="$scratch/.local/share" XDG_CACHE_HOME="$scratch/.cache" \
  QUENDRIX_SCREENSHOT_DIR="$out" QTWEBENGINE_DISABLE_SANDBOX=1

(cd "$scratch" && "$root/scripts/xvfb-run-test.sh" "$build/tests/gui/windows/tst_WindowsXvfb")
"$root/scripts/xvfb-run-test.sh" "$root/tests/gui/e2e/phone-echo-call.sh" "$build"
echo "screenshots: $out"
