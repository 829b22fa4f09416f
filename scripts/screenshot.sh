#!/usr/bin/env bash
# Takes a screenshot of the real application window under Xvfb.
#
#   scripts/screenshot.sh [options]
#     --theme dark|light     theme written into a fresh Settings.toml (default: dark)
#     --page NAME            side-menu entry to click first: home, pedals, handbrake,
#                            button_box, settings (default: none, the start page)
#     --click X,Y            a further left click at window coordinates (repeatable, in order)
#     --key KEYSYM           a key press after the clicks (repeatable, e.g. Escape)
#     --out FILE             PNG to write (default: screenshot.png)
#     --app PATH             the program (default: build/drovanix-quarven, else build-*/)
#     --settle SECONDS       wait after the last input before the shot (default: 0.5)
#
# The configuration lives in a temporary XDG_CONFIG_HOME that is removed afterwards; the rest
# of the environment is passed on (LD_PRELOAD and the like reach the program). Needs Xvfb,
# xdotool, xwininfo (x11-utils) and ImageMagick's import.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tests/e2e/x11_session.sh"

take_screenshot() {
  app="$1" out="$2" page="$3" settle="$4" config="$5"
  shift 5
  export XDG_CONFIG_HOME="$config"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  cd "$config"
  "$app" >"$config/stdout" 2>"$config/stderr" &
  pid=$!
  wait_for_window "$pid" 10 || case $? in
    1) echo "the program ended before opening its window:" >&2; cat "$config/stderr" >&2; return 1 ;;
    *) echo "no window within 10 s" >&2; return 1 ;;
  esac
  # Wait for the first frames: the side menu's panel is no longer black.
  for _ in $(seq 100); do
    pixel="$(import -window "$window" -crop 1x1+5+700 txt:- 2>/dev/null | tail -n 1 || true)"
    case "$pixel" in *"#000000"*|"") sleep 0.1 ;; *) break ;; esac
  done
  sleep 0.3
  click() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.1
    xdotool click 1
    sleep 0.2
  }
  # Side-menu entries are 110 px high below the logo; their centres are 110 px apart.
  case "$page" in
    "") ;;
    home) click 65 165 ;;
    pedals) click 65 275 ;;
    handbrake) click 65 385 ;;
    button_box) click 65 495 ;;
    settings) click 65 605 ;;
    *) echo "unknown page: $page" >&2; exit 2 ;;
  esac
  while [ $# -gt 0 ]; do
    case "$1" in
      click) click "${2%,*}" "${2#*,}" ;;
      key) xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key "$2"; sleep 0.2 ;;
    esac
    shift 2
  done
  # Park the pointer where no widget is, in the side menu below its entries, so that the shot
  # shows every widget at rest.
  xdotool mousemove --window "$window" 65 700
  sleep "$settle"
  import -window "$window" "$out"
  kill -9 "$pid" 2>/dev/null || true
  echo "$out"
}

theme=dark page="" out="screenshot.png" app="" settle=0.5
actions=()
while [ $# -gt 0 ]; do
  case "$1" in
    --theme) theme="$2"; shift 2 ;;
    --page) page="$2"; shift 2 ;;
    --click) actions+=(click "$2"); shift 2 ;;
    --key) actions+=(key "$2"); shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --app) app="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
case "$theme" in
  dark|light) ;;
  *) echo "--theme is dark or light" >&2; exit 2 ;;
esac
if [ -z "$app" ]; then
  for candidate in "$root/build/drovanix-quarven" "$root"/build-*/drovanix-quarven; do
    if [ -x "$candidate" ]; then app="$candidate"; break; fi
  done
fi
[ -n "$app" ] && [ -x "$app" ] || { echo "program not found; build it or pass --app" >&2; exit 1; }
app="$(cd "$(dirname "$app")" && pwd)/$(basename "$app")"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

config="$(mktemp -d)"
xvfb=""
cleanup() {
  stop_private_xvfb
  rm -rf "$config"
}
trap cleanup EXIT
write_settings "$config" "$theme"
# A private X server on a display number it picks itself (safe to run several at once).
start_private_xvfb "$config" || { echo "Xvfb did not start" >&2; cat "$config/xvfb.log" >&2; exit 1; }
take_screenshot "$app" "$out" "$page" "$settle" "$config" "${actions[@]}"
