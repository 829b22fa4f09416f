#!/usr/bin/env bash
# End-to-end test: the process environment is changed only while the program has one thread.
# glibc's setenv may free the variable table that a getenv on another thread is reading, and the
# device worker runs from start-up on. The real program runs under Xvfb with a preloaded
# library that logs every setenv, unsetenv, putenv and clearenv with the number of threads at
# that moment, and the simulated hidapi (no devices) so that the worker keeps running.
#
#   environment_test.sh APP SIMHID_PRELOAD ENV_WATCH CLOSER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/app_session.sh"

app="$(realpath "$1")" preload="$(realpath "$2"):$(realpath "$3")" closer="$(realpath "$4")"
start_e2e_session
: >"$work/scenario.txt"
unset SDL_VIDEO_X11_WMCLASS SDL_VIDEO_WAYLAND_WMCLASS
run_with_simhid QUARVEN_ENV_LOG="$work/env.log"
sleep 1

# The window system still gets its window class.
xprop -id "$window" WM_CLASS | grep -q '"Drovanix Quarven"' || fail "window class: $(xprop -id "$window" WM_CLASS)"
grep -q '^setenv SDL_VIDEO_X11_WMCLASS ' "$work/env.log" || fail "the window class was not set (is the watch loaded?)"
late="$(grep -v ' threads=1$' "$work/env.log" || true)"
[ -z "$late" ] || fail "the environment was changed while other threads ran: $late"

close_app
echo "environment end-to-end test passed"
