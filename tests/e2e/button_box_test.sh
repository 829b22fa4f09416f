#!/usr/bin/env bash
# End-to-end test of Delete on the button box page: the real program under Xvfb with the
# simulated hidapi preloaded. A button box in memory slot 3 connects; its stored profile "3-Race"
# is all blue, and the worker lights the box with it. On the Button Box page, Delete removes
# "3-Race.toml" and sends nothing to the box, then or in the seconds after; the page shows the
# built-in slot's profile as unapplied ("Apply Config" enabled, the box still holding blue).
#
#   button_box_test.sh APP PRELOAD CLOSER OUT_DIR [dark|light]
# APP is drovanix-quarven, PRELOAD libsimhid_preload.so, CLOSER the x_close_window helper; the
# screenshots go to OUT_DIR/button_box_<theme>.png (before Delete) and
# OUT_DIR/button_box_<theme>_deleted.png (after).
#
# Window coordinates below are those of the 1380 x 780 window, whose layout is fixed: the side
# menu is 130 px wide, the profile table's buttons are centred 55 px above the bottom edge.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/app_session.sh"

app="$(realpath "$1")" preload="$(realpath "$2")" closer="$(realpath "$3")" out="$4" theme="${5:-dark}"
case "$theme" in
  dark|light) ;;
  *) echo "the theme is dark or light" >&2; exit 2 ;;
esac
out="$(out_dir "$out")"
start_e2e_session xdotool

write_settings "$XDG_CONFIG_HOME" "$theme" true 1
config="$XDG_CONFIG_HOME/drovanix-quarven"
mkdir -p "$config/profiles/button_box"
{
  echo '[button_box]'
  echo 'led_brightness = 100'
  echo 'colors = ['
  for _ in $(seq 29); do echo '    "#FF0000FF",'; done
  echo ']'
} >"$config/profiles/button_box/3-Race.toml"

# The button box answers the slot request with slot 3.
device=/dev/hidraw4
cat >"$work/scenario.txt" <<SCENARIO
device $device 5487 5402 product Drovanix Button Box
respond $device 03 01 52 => 02 03 pad 64
SCENARIO
run_with_simhid

# The slot request, then the three LED banks of "3-Race" (every LED blue: 00 00 FF).
wait_writes 4 || fail "the box was not asked for its slot and lit with its profile"
grep -q "Synced LEDs for profile '3-Race' to device" "$work/stdout" || fail "the box was not lit with 3-Race"
writes | sed -n '2,4p' | grep -q '00 00 FF 00 00 FF' || fail "the LED banks are not blue"

click 65 495 1370 5  # "Button Box" in the side menu
shown=""
for _ in $(seq 100); do
  IFS=, read -r dr dg _ <<<"$(rgb 166 36)"
  if [ "${dg:-0}" -gt 180 ] && [ "${dr:-255}" -lt 100 ]; then shown=yes; break; fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the page does not show the box connected"
sleep 1.5  # longer than the automatic apply's interval
import -window "$window" "$out/button_box_${theme}.png" 2>/dev/null || true
before="$(writes | wc -l)"
[ "$before" = 4 ] || fail "viewing the page wrote to the box"

# "Delete", the profile table's last button.
click 780 725 1370 5
for _ in $(seq 30); do
  [ -e "$config/profiles/button_box/3-Race.toml" ] || break
  sleep 0.1
done
[ -e "$config/profiles/button_box/3-Race.toml" ] && fail "Delete did not remove 3-Race.toml"
sleep 3  # automatic apply would have fired by now
import -window "$window" "$out/button_box_${theme}_deleted.png" 2>/dev/null || true
[ "$(writes | wc -l)" = "$before" ] || fail "bytes reached the box after Delete: $(writes | tail -n +$((before + 1)))"
grep -q " unexpected " "$work/writes.log" && fail "the program made a hidapi call it must not make"
close_app
echo "button box end-to-end test passed ($theme; screenshots: $out/button_box_${theme}.png, $out/button_box_${theme}_deleted.png)"
