#!/usr/bin/env bash
# End-to-end test of the pedals page: the real program under Xvfb with the simulated hidapi
# preloaded. A pedal set connects and reports its configuration; the pedals page shows it
# (connected, the throttle's "Accuracy Levels" at the device's 9) and nothing is written by
# viewing it; dragging the throttle's lower dead-zone handle to the left end previews the
# throttle with the device's other values; "Apply Config" then writes throttle, brake, clutch
# and the commit report, 53 bytes each, in that order.
#
#   pedals_test.sh APP PRELOAD CLOSER OUT_DIR
# APP is drovanix-quarven, PRELOAD libsimhid_preload.so, CLOSER the x_close_window helper; the
# screenshot goes to OUT_DIR/pedals.png.
#
# Window coordinates below are those of the 1380 x 780 window, whose layout is fixed: the side
# menu is 130 px wide, the throttle column's content spans x 982 to 1348.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/app_session.sh"

app="$(realpath "$1")" preload="$(realpath "$2")" closer="$(realpath "$3")" out="$(out_dir "$4")"
start_e2e_session xdotool
# The pedal set's configuration is the one pedal_set_scenario describes.
pedal_set_scenario 0080 0000 0000 0000 0000 0000
run_with_simhid

# The pedal set is asked for its configuration.
wait_writes 1 || fail "the pedal set was never asked for its configuration"

click 65 275 1370 5  # "Pedals" in the side menu

# The page shows the pedal set: the status dot is green, and the throttle's "Accuracy Levels"
# holds the device's 9 of 25 (the track filled up to 36 %, x 1113, not to the default 80 %,
# x 1275).
shown=""
for _ in $(seq 100); do
  IFS=, read -r dr dg _ <<<"$(rgb 166 36)"
  IFS=, read -r fr fg _ <<<"$(rgb 1100 413)"
  IFS=, read -r er eg _ <<<"$(rgb 1275 413)"
  if [ "${dg:-0}" -gt 180 ] && [ "${dr:-255}" -lt 100 ] && [ "${fg:-0}" -gt 140 ] && [ "${fr:-255}" -lt 80 ] &&
     [ "${eg:-255}" -lt 100 ]; then
    shown=yes
    break
  fi
  sleep 0.1
done
import -window "$window" "$out/pedals.png" 2>/dev/null || true
[ -n "$shown" ] || fail "the page does not show the connected pedal set's configuration (dot $dr,$dg; fill $fr,$fg; beyond $er,$eg)"

[ "$(writes | wc -l)" = 1 ] || fail "viewing the page wrote to the pedal set"
[ "$(writes | head -n 1)" = "$(report 64 03 04)" ] || fail "the first write is not the settings request"

# "Apply Config" is disabled while nothing differs from the device.
click 1045 36
sleep 0.5
[ "$(writes | wc -l)" = 1 ] || fail "Apply Config wrote although nothing had changed"

# Drag the throttle's lower dead-zone handle (at 7 %) past the track's left end: bottom 0 %.
move 1008 467
xdotool mousedown 1; sleep 0.15
for x in 998 988 978 968 958; do move "$x" 467; done
xdotool mouseup 1; sleep 0.3
move 1370 5
import -window "$window" "$out/pedals_edited.png" 2>/dev/null || true
preview="$(report 53 03 01 03 00 09 00 0A 19 2D 46 64)"
for _ in $(seq 100); do
  [ "$(writes | tail -n 1)" = "$preview" ] && break
  sleep 0.1
done
writes | tail -n +2 | grep -qv '^03 01 ' && fail "a preview other than the throttle's was written"
[ "$(writes | tail -n 1)" = "$preview" ] || fail "the preview is not the throttle with the device's values"
previews="$(writes | wc -l)"

click 1045 36  # "Apply Config"
wait_writes $((previews + 4)) || fail "Apply did not write three channels and the commit"
sleep 0.3
expected="$(printf '%s\n' "$preview" \
  "$(report 53 03 02 06 0B 00 14 28 3C 50 64 50 46)" \
  "$(report 53 03 03 04 08 0C 00 14 28 3C 50 64)" \
  "$(report 53 03 05)")"
[ "$(writes | tail -n +$((previews + 1)))" = "$expected" ] || fail "Apply wrote something else"
grep -q " unexpected " "$work/writes.log" && fail "the program made a hidapi call it must not make"
close_app
echo "pedals end-to-end test passed (screenshot: $out/pedals.png)"
