#!/usr/bin/env bash
# The tone files reach an empty working directory, and a user's own file is never replaced.
#   install_tones_test.sh <install-tones.sh> <folder with the built tones>
set -euo pipefail
install=$1
tones=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'my own ring' >"$work/RING.wav"
"$install" "$tones" "$work"
[ "$(cat "$work/RING.wav")" = "my own ring" ] || { echo "RING.wav was overwritten"; exit 1; }
for tone in "$tones"/*.wav; do
  name=$(basename "$tone")
  [ "$name" = RING.wav ] && continue
  cmp -s "$tone" "$work/$name" || { echo "$name was not installed"; exit 1; }
done
[ "$(ls "$work" | wc -l)" -eq 14 ] || { echo "expected 14 tone files"; ls "$work"; exit 1; }

# A second run changes nothing, and a missing tones folder is no error.
"$install" "$tones" "$work"
[ "$(cat "$work/RING.wav")" = "my own ring" ] || { echo "second run overwrote RING.wav"; exit 1; }
"$install" "$work/no-such-folder" "$work/other"
echo ok
