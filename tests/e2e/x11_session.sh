# Shared by the end-to-end tests (through app_session.sh) and scripts/screenshot.sh (sourced,
# not run): a private X server, the program's window and its settings.

# start_private_xvfb DIR: starts Xvfb on a display number it picks itself (no race with other
# X servers started at the same time, as xvfb-run -a has), exports DISPLAY and sets $xvfb to
# the server's process id. Returns 1 when the server does not start; DIR/xvfb.log says why.
start_private_xvfb() {
  local dir="$1"
  command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian package xvfb)" >"$dir/xvfb.log"; return 1; }
  # -noreset: a program that starts right after another one closed never meets the server in
  # the middle of its reset (when its last client leaves), which refuses connections for a while.
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do
    grep -q '^[0-9]' "$dir/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^[0-9]' "$dir/display" || return 1
  export DISPLAY=":$(head -n 1 "$dir/display")"
}

# stop_private_xvfb: ends the server started by start_private_xvfb, if any.
stop_private_xvfb() {
  if [ -n "${xvfb:-}" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
}

# wait_for_window PID SECONDS: sets $window to the id of the window titled "Drovanix Quarven".
# Returns 1 when the program ends first, 2 when no window appears in time.
wait_for_window() {
  local pid="$1" seconds="$2"
  window=""
  for _ in $(seq $((seconds * 10))); do
    window="$(xwininfo -name "Drovanix Quarven" 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p' || true)"
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 2
}

# write_settings CONFIG_HOME THEME [AUTO_APPLY INTERVAL]: CONFIG_HOME/drovanix-quarven/Settings.toml
# in English with THEME (dark or light, in either case), automatic apply off unless given.
write_settings() {
  mkdir -p "$1/drovanix-quarven"
  cat >"$1/drovanix-quarven/Settings.toml" <<TOML
language = "English"
theme = "${2^}"
auto_apply = ${3:-false}
auto_apply_interval = ${4:-5}
TOML
}
