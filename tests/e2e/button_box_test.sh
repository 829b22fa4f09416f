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
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

app="$(realpath "$1")" preload="$(realpath "$2")" closer="$(realpath "$3")" out="$4" theme="${5:-dark}"
case "$theme" in
  dark) theme_value=Dark ;;
  light) theme_value=Light ;;
  *) echo "the theme is dark or light" >&2; exit 2 ;;
esac
mkdir -p "$out"
out="$(realpath "$out")"
start_e2e_session
fail() {
  echo "FAIL: $*"
  echo "--- writes"; cat "$work/writes.log" 2>/dev/null || true
  echo "--- stdout"; cat "$work/stdout" 2>/dev/null || true
  echo "--- stderr"; cat "$work/stderr" 2>/dev/null || true
  exit 1
}

command -v xdotool >/dev/null || fail "xdotool is missing"
start_private_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

config="$work/config/drovanix-quarven"
mkdir -p "$config/profiles/button_box"
cat >"$config/Settings.toml" <<TOML
language = "English"
theme = "$theme_value"
auto_apply = true
auto_apply_interval = 1
TOML
{
  echo '[button_box]'
  echo 'led_brightness = 100'
  echo 'colors = ['
  for _ in $(seq 29); do echo '    "#FF0000FF",'; done
  echo ']'
} >"$config/profiles/button_box/3-Race.toml"

# The button box answers the slot request with slot 3.
cat >"$work/scenario.txt" <<'SCENARIO'
device /dev/hidraw4 5487 5402 product Drovanix Button Box
respond /dev/hidraw4 03 01 52 => 02 03 pad 64
SCENARIO

export XDG_CONFIG_HOME="$work/config"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
cd "$work"
QUARVEN_SIMHID_SCENARIO="$work/scenario.txt" QUARVEN_SIMHID_WRITE_LOG="$work/writes.log" LD_PRELOAD="$preload" \
  "$app" >"$work/stdout" 2>"$work/stderr" &
pid=$!

wait_for_window "$pid" 30 || case $? in
  1) fail "the program ended before opening its window" ;;
  *) fail "no window within 30 s" ;;
esac

# The bytes of every write to the box so far, one report per line.
writes() { sed -n 's/^[0-9]* write \/dev\/hidraw4 [0-9-]* //p' "$work/writes.log" 2>/dev/null || true; }
wait_writes() {
  for _ in $(seq 100); do
    [ "$(writes | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
pixel() { import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/^0,0: *(\([0-9,]*\)).*/\1/p'; }
move() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.15; }
click() { move "$1" "$2"; xdotool click 1; sleep 0.3; }

# The slot request, then the three LED banks of "3-Race" (every LED blue: 00 00 FF).
wait_writes 4 || fail "the box was not asked for its slot and lit with its profile"
grep -q "Synced LEDs for profile '3-Race' to device" "$work/stdout" || fail "the box was not lit with 3-Race"
writes | sed -n '2,4p' | grep -q '00 00 FF 00 00 FF' || fail "the LED banks are not blue"

click 65 495  # "Button Box" in the side menu
move 1370 5
shown=""
for _ in $(seq 100); do
  IFS=, read -r dr dg _ <<<"$(pixel 166 36)"
  if [ "${dg:-0}" -gt 180 ] && [ "${dr:-255}" -lt 100 ]; then shown=yes; break; fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the page does not show the box connected"
sleep 1.5  # longer than the automatic apply's interval
import -window "$window" "$out/button_box_${theme}.png" 2>/dev/null || true
before="$(writes | wc -l)"
[ "$before" = 4 ] || fail "viewing the page wrote to the box"

# "Delete", the profile table's last button.
click 780 725
move 1370 5
for _ in $(seq 30); do
  [ -e "$config/profiles/button_box/3-Race.toml" ] || break
  sleep 0.1
done
[ -e "$config/profiles/button_box/3-Race.toml" ] && fail "Delete did not remove 3-Race.toml"
sleep 3  # automatic apply would have fired by now
import -window "$window" "$out/button_box_${theme}_deleted.png" 2>/dev/null || true
[ "$(writes | wc -l)" = "$before" ] || fail "bytes reached the box after Delete: $(writes | tail -n +$((before + 1)))"
grep -q " unexpected " "$work/writes.log" && fail "the program made a hidapi call it must not make"

"$closer" "$window" || fail "could not send the close request"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after the close request"
set +e; wait "$pid"; status=$?; set -e
pid=""
[ "$status" = 0 ] || fail "exit status $status"
echo "button box end-to-end test passed ($theme; screenshots: $out/button_box_${theme}.png, $out/button_box_${theme}_deleted.png)"
