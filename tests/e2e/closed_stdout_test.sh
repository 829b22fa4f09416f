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
source "$(dirname "${BASH_SOURCE[0]}")/app_session.sh"

app="$(realpath "$1")" preload="$(realpath "$2")" closer="$(realpath "$3")"
start_e2e_session
pedal_set_scenario 0080 0000 0000 0000 0000 0000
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
  fail_prefix="$output: "
  run_with_output "$output"
  await_window
  # The settings request follows "Found Pedals: ..." on standard output.
  wait_writes 1 || true
  if ! kill -0 "$pid" 2>/dev/null; then
    set +e; wait "$pid"; status=$?; set -e
    pid=""
    fail "the program ended with status $status"
  fi
  writes | grep -qx "$(report 64 03 04)" || fail "the pedal set was never asked for its configuration"
  sleep 1  # "Read config from Pedals: ...", "Successfully connected to Pedals." and frames
  kill -0 "$pid" 2>/dev/null || fail "the program ended after connecting the pedal set"
  strays="$(grep -v '^[0-9]* \(write\|unexpected\) ' "$work/writes.log" || true)"
  [ -z "$strays" ] || fail "message lines went into a file of the program: $strays"
  xwininfo -id "$window" >/dev/null 2>&1 || fail "the window is gone"
  close_app
done
echo "closed standard output end-to-end test passed"
