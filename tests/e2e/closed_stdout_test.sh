#!/usr/bin/env bash
# End-to-end test: a standard output whose reader has gone does not end the program. The real
# program runs under Xvfb with the simulated hidapi and a pedal set, its standard output a pipe
# whose only reader closes before the first line ("Found Pedals: 5487:5401") is written. The
# worker goes on (it asks the pedal set for its configuration, after that line), the window
# stays, and closing it ends the program with status 0. The same with standard output closed
# outright: the lines go nowhere, and nothing else of the program's (the display connection)
# receives them.
#
#   closed_stdout_test.sh APP PRELOAD CLOSER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

app="$(realpath "$1")" preload="$(realpath "$2")" closer="$(realpath "$3")"
start_e2e_session
fail() {
  echo "FAIL: $*"
  echo "--- writes"; cat "$work/writes.log" 2>/dev/null || true
  echo "--- stderr"; cat "$work/stderr" 2>/dev/null || true
  exit 1
}

start_private_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
cat >"$work/scenario.txt" <<'SCENARIO'
device /dev/hidraw7 5487 5401 product Drovanix Pedals
respond /dev/hidraw7 03 04 => 02 03 07 09 00 0A 19 2D 46 64 06 0B 00 14 28 3C 50 64 50 46 04 08 0C 00 14 28 3C 50 64 00 00 pad 64 after 20
stream /dev/hidraw7 20 01 0080 0000 0000 0000 0000 0000 pad 15
SCENARIO
export XDG_CONFIG_HOME="$work/config"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
cd "$work"
export QUARVEN_SIMHID_SCENARIO="$work/scenario.txt" QUARVEN_SIMHID_WRITE_LOG="$work/writes.log"

# run_with_output CASE: starts the program ($pid) with its standard output as CASE says.
run_with_output() {
  rm -f "$work/writes.log"
  case "$1" in
    pipe)
      # The program's only reader is this shell's descriptor 3, closed once the program holds
      # its end of the pipe.
      rm -f "$work/out"
      mkfifo "$work/out"
      exec 3<>"$work/out"
      LD_PRELOAD="$preload" "$app" >"$work/out" 2>"$work/stderr" 3>&- &
      pid=$!
      for _ in $(seq 100); do
        [ "$(readlink "/proc/$pid/fd/1" 2>/dev/null)" = "$work/out" ] && break
        sleep 0.05
      done
      exec 3>&-
      ;;
    closed)
      LD_PRELOAD="$preload" "$app" >&- 2>"$work/stderr" &
      pid=$!
      ;;
  esac
}

for output in pipe closed; do
  run_with_output "$output"
  wait_for_window "$pid" 30 || case $? in
    1) fail "$output: the program ended before opening its window" ;;
    *) fail "$output: no window within 30 s" ;;
  esac
  # The settings request follows "Found Pedals: ..." on standard output.
  asked=""
  for _ in $(seq 100); do
    grep -q ' write /dev/hidraw7 64 03 04 ' "$work/writes.log" 2>/dev/null && { asked=yes; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! kill -0 "$pid" 2>/dev/null; then
    set +e; wait "$pid"; status=$?; set -e
    pid=""
    fail "$output: the program ended with status $status"
  fi
  [ -n "$asked" ] || fail "$output: the pedal set was never asked for its configuration"
  sleep 1  # "Read config from Pedals: ...", "Successfully connected to Pedals." and frames
  kill -0 "$pid" 2>/dev/null || fail "$output: the program ended after connecting the pedal set"
  strays="$(grep -v '^[0-9]* \(write\|unexpected\) ' "$work/writes.log" || true)"
  [ -z "$strays" ] || fail "$output: message lines went into a file of the program: $strays"
  xwininfo -id "$window" >/dev/null 2>&1 || fail "$output: the window is gone"

  "$closer" "$window" || fail "$output: could not send the close request"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$output: the program did not end after the close request"
  set +e; wait "$pid"; status=$?; set -e
  pid=""
  [ "$status" = 0 ] || fail "$output: exit status $status"
done
echo "closed standard output end-to-end test passed"
