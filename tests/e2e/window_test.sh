#!/usr/bin/env bash
# End-to-end test of the real program under Xvfb (Mesa's software OpenGL): the window opens
# with its title, size, fixed size and icon, draws the dark theme from the first frames,
# writes no file of its own, and the process exits with status 0 when the window is closed.
#
#   window_test.sh APP CLOSER OUT_DIR
# APP is drovanix-quarven, CLOSER the x_close_window helper; the screenshot goes to
# OUT_DIR/window.png.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

app="$(realpath "$1")" closer="$(realpath "$2")" out="$3"
mkdir -p "$out"
out="$(realpath "$out")"
start_e2e_session
fail() { echo "FAIL: $*"; echo "--- stderr"; cat "$work/stderr" 2>/dev/null || true; exit 1; }

start_private_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

export XDG_CONFIG_HOME="$work/config"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
cd "$work"
"$app" >"$work/stdout" 2>"$work/stderr" &
pid=$!

# The window appears.
wait_for_window "$pid" 30 || case $? in
  1) fail "the program ended before opening its window" ;;
  *) fail "no window titled \"Drovanix Quarven\" within 30 s" ;;
esac

info="$(xwininfo -id "$window" || true)"
width="$(sed -n 's/^ *Width: //p' <<<"$info")"
height="$(sed -n 's/^ *Height: //p' <<<"$info")"
left="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
top="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
[ "$width" = 1380 ] && [ "$height" = 780 ] || fail "window is ${width}x${height}, expected 1380x780"
props="$(xprop -id "$window" WM_NAME WM_NORMAL_HINTS _NET_WM_ICON 2>/dev/null || true)"
summary="$(head -n 8 <<<"$props")"
grep -q 'WM_NAME(.*) = "Drovanix Quarven"' <<<"$summary" || fail "title: $summary"
grep -q 'minimum size: 1380 by 780' <<<"$summary" || fail "minimum size: $summary"
grep -q 'maximum size: 1380 by 780' <<<"$summary" || fail "the window is resizable: $summary"
grep -q 'Icon (100 x 100)' <<<"$summary" || fail "no 100 x 100 window icon: $summary"

# The window is drawn: the central panel shows the dark panel fill, the side menu its
# entries (not one flat colour).
shot="$out/window.png"
drawn=""
for _ in $(seq 200); do
  import -window root "$shot" 2>/dev/null || true
  if [ -s "$shot" ]; then
    # Above the home page's content (it starts at least 80 px down), the central panel's fill.
    central="$(identify -format '%[pixel:p{'"$((left + 700))"','"$((top + 20))"'}]' "$shot" 2>/dev/null || true)"
    deviation="$(identify -format '%[fx:standard_deviation]' "$shot[130x780+$left+$top]" 2>/dev/null || echo 0)"
    if [ "$central" = "srgb(24,26,32)" ] && awk -v d="$deviation" 'BEGIN { exit !(d > 0.02) }'; then
      drawn=yes
      break
    fi
  fi
  sleep 0.1
done
[ -n "$drawn" ] || fail "window not drawn as expected (central pixel '$central', side menu deviation $deviation)"

# Closing the window ends the process at once with status 0.
"$closer" "$window" || fail "could not send the close request"
status=""
for _ in $(seq 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    set +e; wait "$pid"; status=$?; set -e
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "the process did not end within 10 s of the close request"
pid=""
[ "$status" = 0 ] || fail "exit status $status after closing the window"

# No state file, and no settings written by themselves; the configuration directory exists.
[ ! -e "$work/imgui.ini" ] || fail "imgui.ini was written"
[ -d "$XDG_CONFIG_HOME/drovanix-quarven" ] || fail "the configuration directory was not created"
[ ! -e "$XDG_CONFIG_HOME/drovanix-quarven/Settings.toml" ] || fail "Settings.toml was written"
echo "window test passed (screenshot: $shot)"
