#!/usr/bin/env bash
# Without an X11 or Wayland display the program prints "Error: " and the reason on standard
# error and exits with status 1. A reason that echoes a line feed the user set (an unknown
# SDL_VIDEODRIVER) still makes one line.
#
#   no_display_test.sh APP
set -euo pipefail
app="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# run [VAR=VALUE...]: the program without a display, in the given environment; sets $status.
run() {
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" "$@" \
    timeout 20 "$app" >"$work/stdout" 2>"$work/stderr"
  status=$?
  set -e
  if [ "$status" != 1 ]; then
    echo "FAIL: exit status $status, expected 1"; cat "$work/stderr"; exit 1
  fi
}

run
if ! grep -q '^Error: ' "$work/stderr"; then
  echo "FAIL: no \"Error: \" line on standard error"; cat "$work/stderr"; exit 1
fi
echo "no-display test passed: $(grep '^Error: ' "$work/stderr")"

run SDL_VIDEODRIVER=$'no-such-driver\nsecond line'
lines="$(wc -l <"$work/stderr")"
if [ "$lines" != 1 ] || [ -n "$(tail -c 1 "$work/stderr")" ] || ! head -n 1 "$work/stderr" | grep -q '^Error: '; then
  echo "FAIL: standard error is not one \"Error: \" line ($lines line feeds):"; cat -A "$work/stderr"; exit 1
fi
echo "no-display test with a line feed in SDL_VIDEODRIVER passed: $(cat "$work/stderr")"
