#!/usr/bin/env bash
# Copies the built tone files into the phone's working directory, leaving alone any file of
# the same name already there (the user's own tones win).
#   scripts/install-tones.sh <folder with the built tones> <working directory>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <tones folder> <working directory>" >&2; exit 2; }
tones=$1
target=$2
[ -d "$tones" ] || exit 0
mkdir -p "$target"
for tone in "$tones"/*.wav; do
  [ -e "$tone" ] || continue
  cp -n "$tone" "$target/"
done
