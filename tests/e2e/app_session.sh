# Sourced by the end-to-end tests: one test's session (a scratch directory and a private X
# server), the program started in it and closed, the failure report, and the simulated hidapi's
# scenario and write log. The test sets $app (the program) and, as it uses them, $preload (the
# libraries to preload with the simulated hidapi), $closer (x_close_window) and $device.
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

# out_dir DIR: makes DIR and prints its absolute path.
out_dir() { mkdir -p "$1" && realpath "$1"; }

# start_e2e_session [COMMAND...]: checks that the commands the test needs exist, makes the
# scratch directory $work and works in it, starts the private X server, sets XDG_CONFIG_HOME to
# $work/config and leaves the choice of video driver to the program. On exit the program ($pid,
# when set) and the server are ended and $work is removed.
start_e2e_session() {
  work="$(mktemp -d)"
  pid="" xvfb=""
  trap end_e2e_session EXIT
  local command
  for command in "$@"; do command -v "$command" >/dev/null || fail "$command is missing"; done
  cd "$work"
  start_private_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export XDG_CONFIG_HOME="$work/config"
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
}

end_e2e_session() {
  end_app
  stop_private_xvfb
  rm -rf "$work"
}

# fail MESSAGE: prints "FAIL: " with $fail_prefix and MESSAGE, then the write log, the
# environment log, standard output and standard error of the program where they exist, and
# exits with status 1.
fail() {
  echo "FAIL: ${fail_prefix:-}$*"
  local log heading
  for log in writes.log:writes env.log:"environment changes" stdout:stdout stderr:stderr; do
    heading="${log#*:}" log="$work/${log%%:*}"
    if [ -f "$log" ]; then echo "--- $heading"; cat "$log"; fi
  done
  exit 1
}

# run_app [NAME=VALUE...]: starts $app ($pid) with these variables added to its environment,
# its output in $work/stdout and $work/stderr, and waits for its window.
run_app() {
  env "$@" "$app" >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  await_window
}

# run_with_simhid [NAME=VALUE...]: run_app with the simulated hidapi ($preload) playing
# $work/scenario.txt and logging to $work/writes.log.
run_with_simhid() {
  run_app QUARVEN_SIMHID_SCENARIO="$work/scenario.txt" QUARVEN_SIMHID_WRITE_LOG="$work/writes.log" \
    LD_PRELOAD="$preload" "$@"
}

# await_window: waits up to 30 s for the window of the program $pid ($window).
await_window() {
  wait_for_window "$pid" 30 || case $? in
    1) fail "the program ended before opening its window" ;;
    *) fail "no window titled \"Drovanix Quarven\" within 30 s" ;;
  esac
}

# close_app: closes the window the way a window manager's close button does; the program must
# end within 10 s, with status 0.
close_app() {
  local status
  "$closer" "$window" || fail "could not send the close request"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then fail "the program did not end within 10 s of the close request"; fi
  set +e; wait "$pid"; status=$?; set -e
  pid=""
  [ "$status" = 0 ] || fail "exit status $status after closing the window"
}

# end_app: ends the program at once, if it runs.
end_app() {
  if [ -n "${pid:-}" ]; then kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=""
}

# pedal_set_scenario VALUE...: a scenario of one pedal set, $device, streaming the six live
# values given (four hexadecimal digits each, low byte first). Its configuration: throttle top
# 3 %, bottom 7 %, accuracy 9, curve 0 10 25 45 70 100; brake bottom 6 %, accuracy 11, linear
# curve, 60 kg (18000 = 0x4650); clutch top 4 %, bottom 8 %, accuracy 12, linear curve.
pedal_set_scenario() {
  device=/dev/hidraw7
  cat >"$work/scenario.txt" <<SCENARIO
device $device 5487 5401 product Drovanix Pedals
respond $device 03 04 => 02 03 07 09 00 0A 19 2D 46 64 06 0B 00 14 28 3C 50 64 50 46 04 08 0C 00 14 28 3C 50 64 00 00 pad 64 after 20
stream $device 20 01 $* pad 15
SCENARIO
}

# writes: the bytes of every write to $device so far, one report a line ("03 04 00 ...").
writes() { sed -n "s|^[0-9]* write $device [0-9-]* ||p" "$work/writes.log" 2>/dev/null || true; }

# wait_writes COUNT: waits up to 10 s until $device has received COUNT writes; fails (returns 1)
# as soon as the program has ended.
wait_writes() {
  for _ in $(seq 100); do
    [ "$(writes | wc -l)" -ge "$1" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# report N BYTE...: a report as the write log shows it, the bytes zero-filled to N.
report() {
  local n="$1"; shift
  local bytes=("$@")
  while [ "${#bytes[@]}" -lt "$n" ]; do bytes+=(00); done
  echo "${bytes[*]}"
}

# rgb X Y: "r,g,b" of one pixel of the window.
rgb() { import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/^0,0: *(\([0-9,]*\)).*/\1/p'; }

# move X Y: the pointer to window coordinates. A warp: the program follows it as it follows any
# other pointer motion, the button held or not.
move() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.15; }

# click X Y [PARK_X PARK_Y]: a left click at X Y; with PARK_X PARK_Y the pointer then moves
# there, where nothing shows as hovered.
click() {
  move "$1" "$2"
  xdotool click 1
  sleep 0.3
  if [ $# -ge 4 ]; then move "$3" "$4"; fi
}
