#!/usr/bin/env bash
# The whole phone on a virtual X display, started by the run command in a fresh home: it signs
# in to the test PBX through the login window (first with a wrong password, then again from the
# main window's login button), dials the echo extension on the keypad, talks, sends a digit,
# holds and resumes, hangs up and closes. Checks what the PBX saw, the call log, and that the
# status lines change on screen.
#
#   phone-echo-call.sh BUILD_DIR      (run it under scripts/xvfb-run-test.sh)
#
# With QUENDRIX_SCREENSHOT_DIR set, the main window's pictures are saved there as well.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
build=$(cd "${1:?usage: phone-echo-call.sh BUILD_DIR}" && pwd)

for tool in xdotool jq import /usr/bin/convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 77; }

scratch=$(mktemp -d)
pids=()
cleanup() {
  # Only what this script started, newest first; the phone runs in its own process group.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -- "${pids[i]}" 2>/dev/null || true
  done
  if [ -f "$scratch/runtime/pulse/pid" ]; then
    kill "$(cat "$scratch/runtime/pulse/pid")" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in peer.jsonl peer.err phone.log; do
    [ -s "$scratch/$log" ] && { echo "--- $log" >&2; tail -n 40 "$scratch/$log" >&2; }
  done
  exit 1
}

# Polls a command until it succeeds, at most SECONDS long.
await() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "no $what within ${seconds} s"
    sleep 0.1
  done
}

# --- A home of its own, and a sound server with a silent sink so the phone finds a sound card.
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
  XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_CACHE_HOME="$scratch/home/.cache" QT_QPA_PLATFORM=xcb
data="$XDG_DATA_HOME/quendrix"
if command -v pulseaudio >/dev/null &&
  pulseaudio --daemonize=yes -n --exit-idle-time=-1 --disallow-exit \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=e2e_sink" \
    --load="module-null-source source_name=e2e_mic" >"$scratch/pulse.log" 2>&1; then
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native" PULSE_SINK=e2e_sink PULSE_SOURCE=e2e_mic
else
  echo "note: no sound server; the phone will say it found no sound card"
fi

# --- The test PBX on a free loopback port, with a demo account.
printf '100:secret\n' >"$scratch/accounts.txt"
"$build/tools/iax2-testpeer/iax2-testpeer" --port 0 --account-file "$scratch/accounts.txt" \
  --exit-after 600 >"$scratch/peer.jsonl" 2>"$scratch/peer.err" &
pids+=($!)

# Peer events as JSON lines; pbx_has FILTER is true once a line matches the jq filter.
pbx_has() { jq -n -e "any(inputs; $1)" "$scratch/peer.jsonl" >/dev/null 2>&1; }
await 10 "PBX listening" pbx_has '.type == "listening"'
port=$(jq -r 'select(.type == "listening") | .port' "$scratch/peer.jsonl")

# --- The phone, exactly as the README starts it, reusing this build.
cache_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
BUILD_DIR="$build" BUILD_TYPE="${cache_type:-RelWithDebInfo}" JOBS=2 \
  setsid "$root/scripts/run.sh" >"$scratch/phone.log" 2>&1 &
phone=$!
pids+=("-$phone")

phone_running() { kill -0 "$phone" 2>/dev/null; }
# The id of the visible window whose title is exactly TITLE.
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() {
  phone_running || fail "the phone ended: $(tail -n 5 "$scratch/phone.log")"
  [ -n "$(window_of "$1")" ]
}

# A control is clicked at its centre: its template place in dialog units (8 pt dialog font:
# 6 x 13 pixel base units) plus half its size in pixels, from the window's corner on screen.
click() {
  local window=$1 xdu ydu width height X Y
  read -r xdu ydu width height <<<"$2"
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
  local x=$((X + (xdu * 6 + 2) / 4 + width / 2)) y=$((Y + (ydu * 13 + 4) / 8 + height / 2))
  xdotool mousemove --sync "$x" "$y" click 1
}

# Main-window controls: template place (dialog units) and the size of their released bitmap.
declare -A key=(
  [1]="54 202 46 32" [2]="84 202 47 32" [3]="116 202 46 32"
  [4]="54 224 46 31" [5]="84 224 47 31" [6]="116 224 46 31"
  [7]="54 245 46 31" [8]="84 245 47 31" [9]="116 245 46 31"
  ["*"]="54 266 46 31" [0]="84 266 47 31" ["#"]="116 266 46 31"
  [call]="18 122 33 32" [hangup]="161 123 32 32" [login]="71 121 89 39" [close]="154 22 39 14"
  [hold]="53 163 47 32"
)
main_window() { window_of 'KORVEL IAXQUENDRIX'; }
press() { click "$(main_window)" "${key[$1]}"; }
# Login window: the three boxes (template size in pixels) and its login button.
declare -A login=(
  [server]="67 39 113 20" [user]="68 58 113 20" [password]="68 81 113 20" [login]="40 125 43 21"
)

# Fills the login window's boxes (each emptied first) and presses its login button.
sign_in() {
  local -A typed=([server]=$1 [user]=$2 [password]=$3)
  local window
  await 20 "login window" has_window Login
  window=$(window_of Login)
  for field in server user password; do
    click "$window" "${login[$field]}"
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 15 "${typed[$field]}"
  done
  click "$window" "${login[login]}"
}

# The main window's screen picture: whole, or one region of it (dialog units) as a checksum.
shoot() { import -window root "$scratch/screen.png"; }
region_sum() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$(main_window)" | grep -E '^(X|Y)=')"
  local x=$((X + ($1 * 6 + 2) / 4)) y=$((Y + ($2 * 13 + 4) / 8))
  local w=$((($3 * 6 + 2) / 4)) h=$((($4 * 13 + 4) / 8))
  /usr/bin/convert "$scratch/screen.png" -crop "${w}x${h}+${x}+${y}" +repage rgb:- | md5sum
}
# The registration and call status lines.
status_lines() { region_sum 23 51 113 11; region_sum 24 67 81 14; }
lines_before=""
# True once the status lines differ from lines_before and hold still for a moment.
lines_settled() {
  shoot
  local first
  first=$(status_lines)
  [ "$first" != "$lines_before" ] || return 1
  sleep 0.3
  shoot
  [ "$(status_lines)" = "$first" ]
}
# Waits for the status lines to change and settle (WHAT), and keeps the picture as PICTURE.
status_changes() {
  await 20 "change on the main window's status lines ($1)" lines_settled
  lines_before=$(status_lines)
  if [ -n "${QUENDRIX_SCREENSHOT_DIR:-}" ] && [ -n "${2:-}" ]; then
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$(main_window)" | grep -E '^(X|Y)=')"
    /usr/bin/convert "$scratch/screen.png" -crop "301x500+$X+$Y" +repage \
      "$QUENDRIX_SCREENSHOT_DIR/$2.png"
  fi
}

# --- Start-up: the login window comes first (after the no-sound-card notice, if any).
await 120 "login window or notice" \
  bash -c "xdotool search --onlyvisible --name '^(Login|quendrix)\$' >/dev/null"
if [ -n "$(window_of quendrix)" ]; then
  xdotool windowfocus --sync "$(window_of quendrix)" key Return
fi

# --- A wrong password: the main window opens and the PBX refuses the account.
sign_in "127.0.0.1:$port" 100 wrong
await 20 "main window" has_window 'KORVEL IAXQUENDRIX'
await 10 "refused registration" pbx_has '.type == "registration-rejected" and .user == "100"'
status_changes "Not Registered" main-not-signed-in
pbx_has '.type == "registered"' && fail "registered with a wrong password"
[ -f "$data/userinfo.bin" ] || fail "the login did not save the account"
grep -q wrong "$data/userinfo.bin" && fail "the password is stored in the clear"

# --- The login button opens the login window again, filled from the saved account.
press login
sign_in "127.0.0.1:$port" 100 secret
await 10 "registration" pbx_has '.type == "registered" and .user == "100"'
status_changes "Ready to call..." main-idle

# --- Dial 3246 (E-C-H-O on the keypad) and press call.
for digit in 3 2 4 6; do
  press "$digit"
done
press call
call_is() { pbx_has ".type == \"call\" and .number == \"3246\" and .state == \"$1\""; }
await 10 "call reaching the PBX" call_is incoming
await 10 "answer" call_is answered
# Voice both ways: the PBX got a second of the phone's frames and sent them back.
await 15 "voice both ways" pbx_has '.type == "voice" and .received >= 50 and .sent >= 50'
status_changes "Call Active" main-in-call

# --- In the call: a keypad digit goes out as DTMF; hold mutes the phone with music on hold.
press 5
await 10 "DTMF 5" pbx_has '.type == "dtmf" and .digit == "5"'
press hold
await 10 "hold" pbx_has '.type == "quelch" and .moh == true'
status_changes "On Hold"
press hold
await 10 "resume" pbx_has '.type == "unquelch"'
status_changes "Ready to call... again"

# --- Hang up with the hang-up button.
press hangup
await 10 "hang-up" pbx_has '.type == "call" and .state == "hangup" and .by == "remote"'
status_changes Disconnected

# --- The call log has the outgoing call.
[ -f "$data/CallLog.txt" ] || fail "no CallLog.txt in $data"
mapfile -t log < <(tr -d '\r' <"$data/CallLog.txt")
[ "${log[0]:-}" = OutGoing ] || fail "CallLog.txt starts with '${log[0]:-}', not OutGoing"
[ "${log[1]:-}" = 3246 ] || fail "CallLog.txt names '${log[1]:-}' as the remote, not 3246"

# --- The close button unregisters and ends the program.
press close
phone_ended() { ! kill -0 "$phone" 2>/dev/null; }
await 10 "end of the phone" phone_ended
status=0
wait "$phone" || status=$?
[ "$status" -eq 0 ] || fail "the phone exited with status $status"
await 10 "unregistration" pbx_has '.type == "unregistered" and .user == "100"'
voice=$(jq -r 'select(.type == "voice") | "\(.received) frames in, \(.sent) out"' \
  "$scratch/peer.jsonl" | tail -n 1)
echo "PASS: signed in on port $port, called 3246 ($voice), logged '${log[0]} ${log[1]}'"
