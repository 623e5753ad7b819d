# Private display services for one test run, sourced by run_case.sh and with_display.sh: an X server
# of its own (Xvfb picks a free display number itself, so runs under `ctest -j` never clash), a
# window manager, a D-Bus session bus; display_stop ends whatever was started.
# Each start_* function takes a folder of the run for its files and exports what clients need.

display_pids=()
# Programs run on these services under LeakSanitizer ignore what libdbus keeps (see lsan.supp).
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Waits until FILE holds a whole line (what the service prints once it is ready) or PID is gone.
display_wait_line() {
  local file="$1" pid="$2" i
  for ((i = 0; i < 200; i++)); do
    [ -s "$file" ] && [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# start_xvfb DIR [ARG...]: a 1280x1024 server that only local clients holding its random cookie may
# use, given the further arguments (-extension GLX: a server without OpenGL); exports DISPLAY,
# XAUTHORITY and the variables that make Mesa's software renderer repeatable.
start_xvfb() {
  local dir="$1"
  shift
  mkdir -p "$dir"
  # One wildcard entry serves the server and its clients before the display number is known.
  local name cookie
  name="$(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n')"
  cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  : >"$dir/Xauthority"
  chmod 600 "$dir/Xauthority"
  printf 'ffff 0000 0000 0012 %s 0010 %s\n' "$name" "$cookie" | xauth -q -f "$dir/Xauthority" nmerge -
  : >"$dir/display-number"
  # -noreset: what a client left on the server (root properties) stays when the last one leaves.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$dir/Xauthority" "$@" \
    3>"$dir/display-number" >"$dir/xvfb.txt" 2>&1 </dev/null &
  local pid=$!
  display_pids+=("$pid")
  display_wait_line "$dir/display-number" "$pid" || { cat "$dir/xvfb.txt" >&2; echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(tr -d '\n' <"$dir/display-number")" XAUTHORITY="$dir/Xauthority"
  # Clients that do not read wildcard entries (python-xlib) need one under the display's name.
  xauth -q add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
  export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 LANG=C.UTF-8
}

# start_wm DIR: openbox on $DISPLAY, with a HOME of its own so that no user's settings apply;
# returns once it has taken the screen.
start_wm() {
  local dir="$1"
  mkdir -p "$dir/wm-home"
  HOME="$dir/wm-home" openbox --sm-disable >"$dir/openbox.txt" 2>&1 </dev/null &
  local pid=$! i
  display_pids+=("$pid")
  for ((i = 0; i < 200; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$dir/openbox.txt" >&2
  echo "openbox did not start" >&2
  return 1
}

# start_bus DIR: a private session bus; exports DBUS_SESSION_BUS_ADDRESS.
start_bus() {
  local dir="$1"
  mkdir -p "$dir"
  : >"$dir/bus-address"
  dbus-daemon --session --nofork --print-address=3 3>"$dir/bus-address" >"$dir/dbus.txt" 2>&1 </dev/null &
  local pid=$!
  display_pids+=("$pid")
  display_wait_line "$dir/bus-address" "$pid" || { cat "$dir/dbus.txt" >&2; echo "dbus-daemon did not start" >&2; return 1; }
  export DBUS_SESSION_BUS_ADDRESS="$(tr -d '\n' <"$dir/bus-address")"
}

# Stops the services in the reverse order of their start, each by its own pid.
display_stop() {
  local i j pid
  for ((i = ${#display_pids[@]} - 1; i >= 0; i--)); do
    pid="${display_pids[$i]}"
    kill -TERM "$pid" 2>/dev/null || continue
    for ((j = 0; j < 50; j++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  display_pids=()
}
