#!/usr/bin/env bash
# End-to-end test of typing into the real window: the program under Xvfb with the simulated
# hidapi preloaded and no device. On the pedals page the profile name field's text is selected
# with Ctrl+A and replaced by a 66-character name typed at full speed (far more characters than
# frames), two Backspace taps and two more characters follow, and Save is clicked 0.4 s later:
# the stored profile's file carries the whole name, in the order it was typed, and no other
# profile was stored.
#
#   typing_test.sh APP PRELOAD
# APP is drovanix-quarven, PRELOAD libsimhid_preload.so.
#
# Window coordinates are those of the 1380 x 780 window: the side menu's "Pedals" entry is at
# (65, 275); the pedals page's profile name field at (450, 732), its Revert button at (582, 732)
# and its Save button at (678, 732).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/app_session.sh"

app="$(realpath "$1")" preload="$(realpath "$2")"
start_e2e_session xdotool
: >"$work/scenario.txt"  # no device
run_with_simhid
xdotool windowfocus --sync "$window" 2>/dev/null || true

# green VALUE X Y: succeeds when the pixel's green channel is above VALUE, waiting up to 10 s.
green() {
  for _ in $(seq 100); do
    IFS=, read -r _ g _ <<<"$(rgb "$2" "$3")"
    [ "${g:-0}" -gt "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

green 20 5 700 || fail "the window never showed its side menu"
click 65 275 1370 5  # "Pedals"
green 80 545 722 || fail "the pedals page did not open (no Revert button)"

name="Endurance Setup - Night Race at the Ring, Wet Grass 2026 v11 final"
[ "${#name}" = 66 ] || fail "the test's name has ${#name} characters, not 66"
expected="${name:0:64}XY"

click 450 732
xdotool key --delay 8 ctrl+a
xdotool type --delay 0 "$name"
xdotool key --delay 8 BackSpace BackSpace
xdotool type --delay 0 XY
sleep 0.4
click 678 732 1370 5  # "Save"

profiles="$XDG_CONFIG_HOME/drovanix-quarven/profiles/pedals"
for _ in $(seq 50); do
  [ -f "$profiles/$expected.toml" ] && break
  sleep 0.1
done
stored="$(ls "$profiles" 2>/dev/null || true)"
[ "$stored" = "$expected.toml" ] || fail "stored profiles: \"$stored\"; expected only \"$expected.toml\""
end_app
echo "typing end-to-end test passed"
