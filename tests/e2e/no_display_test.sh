#!/usr/bin/env bash
# Without an X11 or Wayland display the program prints "Error: " and the reason on standard
# error and exits with status 1.
#
#   no_display_test.sh APP
set -euo pipefail
app="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" \
  timeout 20 "$app" >"$work/stdout" 2>"$work/stderr"
status=$?
set -e
if [ "$status" != 1 ]; then
  echo "FAIL: exit status $status, expected 1"; cat "$work/stderr"; exit 1
fi
if ! grep -q '^Error: ' "$work/stderr"; then
  echo "FAIL: no \"Error: \" line on standard error"; cat "$work/stderr"; exit 1
fi
echo "no-display test passed: $(grep '^Error: ' "$work/stderr")"
