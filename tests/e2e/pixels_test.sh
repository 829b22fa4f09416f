#!/usr/bin/env bash
# End-to-end pixel checks of the real program under Xvfb (Mesa's software OpenGL), in the dark
# and the light theme: thin lines lie on whole pixels at full strength (the side menu's edge, the
# home page's frames, the curve graph's grid, the profile table's border, the button box page's
# LED panel and value fields, frames whose edges fall between pixels included), a hovered text
# field's outline just outside it, an open drop-down list's stroke and shadow, the hue ring of the
# colour wheel shows no seams between its segments, the palette's current colour is outlined in
# a colour that shows on the panel, and the current entry of an open drop-down list is black text
# on the accent, with no outline.
#
#   pixels_test.sh APP OUT_DIR
# APP is drovanix-quarven; the screenshots go to OUT_DIR (<theme>-<page>.png).
#
# Window coordinates below are those of the 1380 x 780 window with a fresh configuration, whose
# layout is fixed: the side menu is 130 px wide, the home page's banner frame starts at x 150.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/app_session.sh"

app="$(realpath "$1")" out="$(out_dir "$2")"
start_e2e_session xdotool

failures=0
theme=""
shot=""
# expect WHAT ACTUAL EXPECTED: records a failed check and carries on with the others.
expect() {
  if [ "$2" != "$3" ]; then
    echo "FAIL ($theme): $1: $2, expected $3"
    failures=$((failures + 1))
  fi
}
# "#RRGGBB" of one pixel of the last screenshot.
pixel() { convert "$shot" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | tail -n 1 | awk '{print $3}'; }
# shoot NAME: a screenshot of the window.
shoot() {
  shot="$out/$theme-$1.png"
  import -window "$window" "$shot"
}
# wait_pixel X Y COLOUR: takes screenshots until the pixel shows the colour (at most 5 s).
wait_pixel() {
  for _ in $(seq 50); do
    shoot wait
    [ "$(pixel "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  return 1
}
# The pixels of the hue ring (centre C, radius 77 to 103) that are not one fully saturated
# colour, as every segment is: a seam lets the panel show through. The hue marker (white) and
# 9 px around it are left out.
ring_seams() {
  local cx="$1" cy="$2"
  convert "$shot" -crop "212x212+$((cx - 106))+$((cy - 106))" +repage -depth 8 txt:- | awk -F'[ ,:()]+' \
    -v ox=$((cx - 106)) -v oy=$((cy - 106)) -v cx="$cx" -v cy="$cy" '
    NR > 1 {
      x = $1 + ox; y = $2 + oy; dx = x + 0.5 - cx; dy = y + 0.5 - cy; d = sqrt(dx * dx + dy * dy)
      if (d < 77 || d > 103) next
      n++; X[n] = x; Y[n] = y; R[n] = $3; G[n] = $4; B[n] = $5
      if ($3 == 255 && $4 == 255 && $5 == 255) { wx += x; wy += y; wn++ }
    }
    END {
      mx = wn ? wx / wn : -1000; my = wn ? wy / wn : -1000
      for (i = 1; i <= n; i++) {
        if ((X[i] - mx) ^ 2 + (Y[i] - my) ^ 2 < 81) continue
        hi = R[i]; if (G[i] > hi) hi = G[i]; if (B[i] > hi) hi = B[i]
        lo = R[i]; if (G[i] < lo) lo = G[i]; if (B[i] < lo) lo = B[i]
        if (hi != 255 || lo != 0) bad++
      }
      print bad + 0
    }'
}

# count_in X Y W H darker|lighter: the pixels in the rectangle darker or lighter than the accent
# (by their sum of red, green and blue).
count_in() {
  convert "$shot" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- | awk -F'[ ,:()]+' -v want="$5" '
    NR > 1 {
      sum = $3 + $4 + $5; accent = 37 + 169 + 149
      if ((want == "darker" && sum < accent) || (want == "lighter" && sum > accent)) n++
    }
    END { print n + 0 }'
}

# darker WHAT X Y THAN: records a failed check unless the pixel is darker than the colour THAN
# (by the sum of red, green and blue).
darker() {
  local seen
  seen="$(pixel "$2" "$3")"
  local a=$((16#${seen:1:2} + 16#${seen:3:2} + 16#${seen:5:2})) b=$((16#${4:1:2} + 16#${4:3:2} + 16#${4:5:2}))
  [ "$a" -lt "$b" ] || expect "$1" "$seen" "darker than $4"
}
# hover X Y: the pointer over window coordinates X Y, and time for a frame to show it hovered.
hover() {
  move "$1" "$2"
  sleep 0.2
}

run_theme() {
  theme="$1"
  local dark=0
  [ "$theme" = dark ] && dark=1
  local config="$work/config-$theme"
  write_settings "$config" "$theme"
  local panel line outline accent="#25A995" marked card track rest_fill interior hovered open_stroke
  if [ $dark = 1 ]; then
    panel="#181A20" line="#3C3C3C" outline="#3C3C3C" marked="#FFFFFF"
    card="#202228" track="#2E3038" rest_fill="#3C3C3C" interior="#0A0A0A" hovered="#969696" open_stroke="#3C3C3C"
  else
    panel="#FFFFFF" line="#BEBEBE" outline="#DCDCDC" marked="#000000"
    card="#FFFFFF" track="#E6E6E6" rest_fill="#E6E6E6" interior="#FFFFFF" hovered="#696969" open_stroke="#A0A0A0"
  fi

  run_app XDG_CONFIG_HOME="$config"
  # The first frames: the home entry carries its mark.
  wait_pixel 127 165 "$accent" || fail "($theme) the side menu was never drawn"

  # Home page and side menu.
  shoot home
  expect "side menu edge line at x 129" "$(pixel 129 700)" "$line"
  expect "panel left of the edge line" "$(pixel 128 700)" "$panel"
  expect "central panel right of it" "$(pixel 130 700)" "$panel"
  expect "selected entry's mark beside the line" "$(pixel 128 165)" "$accent"
  expect "edge line over the selected entry" "$(pixel 129 165)" "$line"
  expect "banner frame's left outline at x 150" "$(pixel 150 400)" "$outline"
  expect "banner frame's right outline at x 1214" "$(pixel 1214 400)" "$outline"
  expect "panel right of the banner frame" "$(pixel 1215 400)" "$panel"
  expect "panel left of the link column" "$(pixel 1234 400)" "$panel"
  expect "link column's frame at x 1235" "$(pixel 1235 400)" "$outline"
  expect "banner frame's top outline at y 80" "$(pixel 600 80)" "$outline"
  # Both frames are 691.5625 px high: their bottom edges lie on the nearest whole pixel.
  expect "banner frame's bottom outline at y 771" "$(pixel 600 771)" "$outline"
  expect "panel below the banner frame" "$(pixel 600 772)" "$panel"
  expect "link column's bottom outline at y 771" "$(pixel 1290 771)" "$outline"
  expect "panel below the link column" "$(pixel 1290 772)" "$panel"

  # Pedals page: the curve graph's grid and the profile table's border. Each click parks the
  # pointer outside the window so that nothing shows as hovered.
  click 65 275 1599 899
  wait_pixel 127 275 "$accent" || fail "($theme) the pedals page did not open"
  shoot pedals
  local plot grid
  if [ $dark = 1 ]; then plot="#0A0A0A" grid="#212121"; else plot="#FFFFFF" grid="#E5E5E5"; fi
  expect "grid line at x 260" "$(pixel 260 250)" "$grid"
  expect "plot left of the grid line" "$(pixel 259 250)" "$plot"
  expect "plot right of the grid line" "$(pixel 261 250)" "$plot"
  expect "grid line at y 180" "$(pixel 300 180)" "$grid"
  expect "plot below the grid line" "$(pixel 300 181)" "$plot"
  expect "profile table border, first row" "$(pixel 700 704)" "$outline"
  expect "profile table border, second row" "$(pixel 700 705)" "$outline"
  expect "panel above the profile table" "$(pixel 700 703)" "$panel"

  # Button box page: the hue ring and the palette (the picker starts black: the last cell).
  click 65 495 1599 899
  wait_pixel 127 495 "$accent" || fail "($theme) the button box page did not open"
  shoot button_box
  expect "unsaturated pixels in the hue ring" "$(ring_seams 892 230)" 0
  # The LED panel, 594.37 px high from y 83: its bottom edge on the nearest whole pixel.
  expect "LED panel's top outline at y 83" "$(pixel 960 83)" "$outline"
  expect "LED panel's bottom outline at y 676" "$(pixel 960 676)" "$outline"
  expect "panel below the LED panel" "$(pixel 960 677)" "$panel"
  expect "current colour's outline, left" "$(pixel 1115 523)$(pixel 1116 523)" "$marked$marked"
  expect "current colour's outline, right" "$(pixel 1142 523)$(pixel 1143 523)" "$marked$marked"
  expect "current colour's outline, top" "$(pixel 1129 509)$(pixel 1129 510)" "$marked$marked"
  expect "current colour's outline, bottom" "$(pixel 1129 536)$(pixel 1129 537)" "$marked$marked"
  # The R field's frame (y 141 to 168) and the field in it (y 143 to 166) on whole pixel rows.
  expect "card above the R field's frame" "$(pixel 1080 140)" "$card"
  expect "R field's frame, top row" "$(pixel 1080 141)" "$track"
  expect "R field, top row" "$(pixel 1080 143)" "$rest_fill"
  expect "R field, bottom row" "$(pixel 1080 166)" "$rest_fill"
  expect "R field's frame, bottom row" "$(pixel 1080 168)" "$track"
  expect "card below the R field's frame" "$(pixel 1080 169)" "$card"
  # The Hex field (x 1067 to 1138, y 251 to 274): a text field's interior; hovered, its outline
  # lies on the row and column just outside it.
  expect "Hex field's interior" "$(pixel 1102 253)" "$interior"
  expect "Hex field's frame above it" "$(pixel 1102 250)" "$track"
  hover 1102 263
  shoot hex_hovered
  expect "hovered Hex field's outline above it" "$(pixel 1102 250)" "$hovered"
  expect "hovered Hex field's outline below it" "$(pixel 1102 275)" "$hovered"
  expect "hovered Hex field's outline left of it" "$(pixel 1066 256)" "$hovered"
  expect "hovered Hex field's outline right of it" "$(pixel 1139 256)" "$hovered"
  expect "hovered Hex field's interior" "$(pixel 1102 251)" "$interior"

  # Settings page: the language list open, "English" its current entry.
  click 65 605 1599 899
  wait_pixel 127 605 "$accent" || fail "($theme) the settings page did not open"
  shoot settings
  local beside_list below_list left_of_list
  beside_list="$(pixel 1266 221)" below_list="$(pixel 1180 243)" left_of_list="$(pixel 1111 221)"
  click 1188 186 1599 899
  wait_pixel 1180 221 "$accent" || fail "($theme) the language list did not open"
  shoot language_list
  # Its edge is the accent all round: no outline.
  expect "selected entry's left edge" "$(pixel 1124 221)" "$accent"
  expect "selected entry's right edge" "$(pixel 1253 221)" "$accent"
  expect "selected entry's top edge" "$(pixel 1180 207)" "$accent"
  expect "selected entry's bottom edge" "$(pixel 1180 234)" "$accent"
  # Its text black: darker than the selection background, never lighter.
  expect "light pixels on the selected entry" "$(count_in 1124 207 130 28 lighter)" 0
  local dark_text
  dark_text="$(count_in 1127 210 124 22 darker)"
  [ "$dark_text" -gt 50 ] || expect "dark text pixels on the selected entry" "$dark_text" "more than 50"
  # The list in the window stroke, over the pop-up shadow (offset to the right and down); the
  # open box in the open look.
  expect "list's left stroke" "$(pixel 1114 221)" "$line"
  expect "list's right stroke" "$(pixel 1263 221)" "$line"
  expect "list's bottom stroke" "$(pixel 1180 239)" "$line"
  darker "shadow right of the list" 1266 221 "$beside_list"
  darker "shadow below the list" 1180 243 "$below_list"
  expect "no shadow left of the list" "$(pixel 1111 221)" "$left_of_list"
  expect "open box's bottom outline" "$(pixel 1180 201)" "$open_stroke"

  end_app
}

run_theme dark
run_theme light
[ "$failures" = 0 ] || fail "$failures pixel checks failed (screenshots in $out)"
echo "pixel test passed (screenshots in $out)"
