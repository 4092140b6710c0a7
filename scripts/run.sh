#!/usr/bin/env bash
# Installs the packages, builds, and starts the phone in its per-user working directory,
# where it keeps its account, contacts, call log and tone files.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found. Start the phone under a virtual display instead:" >&2
  echo "  xvfb-run -a -s '-screen 0 1024x768x24' scripts/run.sh" >&2
  exit 1
fi
data=${XDG_DATA_HOME:-$HOME/.local/share}/quendrix
mkdir -p "$data"
"$root/scripts/install-tones.sh" "$build/tones" "$data"
cd "$data"
exec "$build/app/quendrix" "$@"
