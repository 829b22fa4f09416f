#!/usr/bin/env bash
# End-to-end test: the process environment is changed only while the program has one thread.
# glibc's setenv may free the variable table that a getenv on another thread is reading, and the
# device worker runs from start-up on. The real program runs under Xvfb with a preloaded
# library that logs every setenv, unsetenv, putenv and clearenv with the number of threads at
# that moment, and the simulated hidapi (no devices) so that the worker keeps running.
#
#   environment_test.sh APP SIMHID_PRELOAD ENV_WATCH CLOSER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

app="$(realpath "$1")" simhid="$(realpath "$2")" watch="$(realpath "$3")" closer="$(realpath "$4")"
start_e2e_session
fail() {
  echo "FAIL: $*"
  echo "--- environment changes"; cat "$work/env.log" 2>/dev/null || true
  echo "--- stderr"; cat "$work/stderr" 2>/dev/null || true
  exit 1
}

start_private_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
: >"$work/scenario.txt"
export XDG_CONFIG_HOME="$work/config"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY SDL_VIDEO_X11_WMCLASS SDL_VIDEO_WAYLAND_WMCLASS
cd "$work"
QUARVEN_SIMHID_SCENARIO="$work/scenario.txt" QUARVEN_ENV_LOG="$work/env.log" LD_PRELOAD="$simhid:$watch" \
  "$app" >"$work/stdout" 2>"$work/stderr" &
pid=$!

wait_for_window "$pid" 30 || case $? in
  1) fail "the program ended before opening its window" ;;
  *) fail "no window within 30 s" ;;
esac
sleep 1

# The window system still gets its window class.
xprop -id "$window" WM_CLASS | grep -q '"Drovanix Quarven"' || fail "window class: $(xprop -id "$window" WM_CLASS)"
grep -q '^setenv SDL_VIDEO_X11_WMCLASS ' "$work/env.log" || fail "the window class was not set (is the watch loaded?)"
late="$(grep -v ' threads=1$' "$work/env.log" || true)"
[ -z "$late" ] || fail "the environment was changed while other threads ran: $late"

"$closer" "$window" || fail "could not send the close request"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
set +e; wait "$pid"; status=$?; set -e
pid=""
[ "$status" = 0 ] || fail "exit status $status"
echo "environment end-to-end test passed"
