#!/usr/bin/env bash
# End-to-end test of the real program under Xvfb (Mesa's software OpenGL): the window opens
# with its title, size, fixed size and icon, draws the dark theme from the first frames,
# writes no file of its own, and the process exits with status 0 when the window is closed.
#
#   window_test.sh APP CLOSER OUT_DIR
# APP is drovanix-quarven, CLOSER the x_close_window helper; the screenshot goes to
# OUT_DIR/window.png.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/app_session.sh"

app="$(realpath "$1")" closer="$(realpath "$2")" out="$(out_dir "$3")"
start_e2e_session
run_app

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
close_app

# No state file, and no settings written by themselves; the configuration directory exists.
[ ! -e "$work/imgui.ini" ] || fail "imgui.ini was written"
[ -d "$XDG_CONFIG_HOME/drovanix-quarven" ] || fail "the configuration directory was not created"
[ ! -e "$XDG_CONFIG_HOME/drovanix-quarven/Settings.toml" ] || fail "Settings.toml was written"
echo "window test passed (screenshot: $shot)"
