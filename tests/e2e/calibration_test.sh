#!/usr/bin/env bash
# End-to-end test of the calibration dialog: the real program under Xvfb with the simulated
# hidapi preloaded, a pedal set streaming one live value on every channel. In both themes and
# with the values 0 and 65535:
# - a quick tap of Escape (pressed and released between two frames) closes the dialog before
#   Start;
# - after Start the dialog has the same size and place with either value, and with 65535 each
#   row's value ends 10 px before the content's right edge.
#
#   calibration_test.sh APP PRELOAD OUT_DIR
# APP is drovanix-quarven, PRELOAD libsimhid_preload.so; screenshots go to
# OUT_DIR/calibration_<theme>_<value>.png.
#
# Window coordinates are those of the 1380 x 780 window: the side menu's "Pedals" entry is
# at (65, 275), the pedals toolbar's "Calibrate" at (1305, 36); the dialog is centred.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/app_session.sh"

app="$(realpath "$1")" preload="$(realpath "$2")" out="$(out_dir "$3")"
start_e2e_session xdotool

shot="$work/shot.png"
grab() { import -window "$window" "$shot" 2>/dev/null; }
# "#RRGGBB" of one pixel of the last grab.
pixel() { convert "$shot" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/^0,0: .* \(#[0-9A-F]\{6\}\) .*/\1/p'; }
# "INDEX #RRGGBB" for each pixel of a column (col X) or a row (row Y) of the last grab.
column() { convert "$shot" -crop "1x780+$1+0" -depth 8 txt:- 2>/dev/null | sed -n 's/^0,\([0-9]*\): .* \(#[0-9A-F]\{6\}\) .*/\1 \2/p'; }
row() { convert "$shot" -crop "1380x1+0+$1" -depth 8 txt:- 2>/dev/null | sed -n 's/^\([0-9]*\),0: .* \(#[0-9A-F]\{6\}\) .*/\1 \2/p'; }
# The first and last index of the colour in such a list, counting only runs of at least MIN
# (default 1) pixels of it.
span_of() {
  awk -v c="$1" -v min="${2:-1}" '
    function end_run() { if (n >= min) { if (first == "") first = start; last = prev } n = 0 }
    $2 == c { if (n == 0) start = $1; n++; prev = $1; next }
    { end_run() }
    END { end_run(); print first, last }'
}
# Waits until the pixel at X Y of the window has (or, with "not", no longer has) the colour.
wait_pixel() {
  local x="$1" y="$2" mode="$3" colour="$4"
  for _ in $(seq 100); do
    grab
    local p
    p="$(pixel "$x" "$y")"
    if [ "$mode" = is ] && [ "$p" = "$colour" ]; then return 0; fi
    if [ "$mode" = not ] && [ -n "$p" ] && [ "$p" != "$colour" ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Runs the program in THEME with every live value at VALUE; sets $box to "left top right
# bottom" of the started dialog's fill and $gap to the distance from the first row's value to
# the fill's right end.
run() {
  local theme="$1" value="$2"
  local hex
  hex="$(printf '%02X%02X' $((value & 255)) $((value >> 8)))"
  rm -rf "$XDG_CONFIG_HOME"
  write_settings "$XDG_CONFIG_HOME" "$theme"
  pedal_set_scenario "$hex" "$hex" "$hex" "$hex" "$hex" "$hex"
  run_with_simhid
  xdotool windowfocus --sync "$window" 2>/dev/null || true

  local fill page
  if [ "$theme" = Dark ]; then fill="#121419"; else fill="#F5F5F5"; fi  # the dialog's window fill
  click 65 275 1370 770  # "Pedals"
  # The pedal set is connected: the status dot left of its name is green.
  local connected=""
  for _ in $(seq 150); do
    grab
    IFS=, read -r r g _ <<<"$(convert "$shot" -crop 1x1+166+36 -depth 8 txt:- 2>/dev/null | sed -n 's/^0,0: *(\([0-9,]*\)).*/\1/p')"
    if [ "${g:-0}" -gt 150 ] && [ "${r:-255}" -lt 100 ]; then connected=yes; break; fi
    sleep 0.1
  done
  [ -n "$connected" ] || fail "$theme: the pedal set did not connect"
  page="$(pixel 300 760)"

  # Open the dialog, tap Escape: it closes.
  click 1305 36 1370 770
  wait_pixel 300 760 not "$page" || fail "$theme: Calibrate did not open the dialog"
  xdotool keydown Escape keyup Escape
  wait_pixel 300 760 is "$page" || fail "$theme $value: a quick Escape tap did not close the dialog"

  # Open it again and start: the "Start Calibration" button is the accent-filled run of the
  # dialog's centre column.
  click 1305 36 1370 770
  wait_pixel 300 760 not "$page" || fail "$theme: Calibrate did not open the dialog again"
  sleep 0.3
  grab
  local start_top start_bottom
  read -r start_top start_bottom < <(column 690 | span_of "#25A995")
  [ -n "$start_top" ] || fail "$theme: no Start Calibration button"
  click 690 $(((start_top + start_bottom) / 2)) 1370 770
  sleep 1
  grab
  cp "$shot" "$out/calibration_$(tr 'A-Z' 'a-z' <<<"$theme")_$value.png"

  # The dialog's fill: its top and bottom in the centre column, its sides 5 px below the top.
  local top bottom left right
  read -r top bottom < <(column 690 | span_of "$fill" 10)
  [ -n "$top" ] || fail "$theme $value: no dialog"
  read -r left right < <(row $((top + 5)) | span_of "$fill" 10)
  box="$left $top $right $bottom"
  # The first row's bar crosses the column 300 px right of the fill's left end; along the
  # bar's middle, the value's last pixel is the last one that is not fill.
  local bar_top bar_bottom
  read -r bar_top bar_bottom < <(column $((left + 300)) | awk -v t="$top" -v f="$fill" '
    $1 > t + 40 && $2 != f { if (first == "") first = $1; last = $1 } $1 > t + 40 && first != "" && $2 == f { exit }
    END { print first, last }')
  [ -n "$bar_top" ] || fail "$theme $value: no channel row"
  local ink
  ink="$(row $(((bar_top + bar_bottom) / 2)) | awk -v l="$((left + 460))" -v r="$right" -v f="$fill" '
    $1 > l && $1 <= r && $2 != f { last = $1 } END { print last }')"
  gap=$((right - ink))

  end_app
}

for theme in Dark Light; do
  run "$theme" 0
  box0="$box"
  run "$theme" 65535
  [ "$box" = "$box0" ] || fail "$theme: the dialog's fill is at $box0 with 0 and at $box with 65535"
  # The fill ends 4 px inside the content's right edge (6 px margin less the 1 px outline and
  # the pixel itself); the value's ink ends about 1 px before its advance.
  [ "$gap" -ge 14 ] && [ "$gap" -le 16 ] || fail "$theme: the value's last pixel is $gap px from the fill's end (expected 14 to 16: 10 px after the value)"
  echo "$theme: dialog fill at $box with 0 and 65535; value to fill end $gap px"
done
echo "calibration end-to-end test passed (screenshots in $out)"
