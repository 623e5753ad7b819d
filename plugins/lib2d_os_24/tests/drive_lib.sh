# Helpers that the 2D plugin's display cases source in their drive.sh (run in the case's tree with
# DISPLAY set, the tree as $1 and the program's pid as $2): wait for a line of the script, find its
# window, read the window system's view of it, and ask the window manager's way to close it.
# shellcheck shell=bash
here_lib="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
zelm_pid="$2"

# The raw lines the script wrote (time-stamped kernel messages left out).
script_lines() { cat log/*.log 2>/dev/null | sed -E '/^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4} : /d'; }
# wait_line TEXT: until the script wrote the line (at most 20 s); false when it never comes.
wait_line() {
  for ((i = 0; i < 200; i++)); do
    script_lines | grep -qxF "$1" && return 0
    kill -0 "$zelm_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  echo "timed out waiting for: $1"
  return 1
}
# The program's top-level window whose title is exactly TEXT (mapped or not).
# The exact-title pattern of xdotool for TEXT.
title_pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')"; }
window_named() {
  local pattern
  pattern=$(title_pattern "$1")
  for ((i = 0; i < 100; i++)); do
    local id
    id=$(xdotool search --all --pid "$zelm_pid" --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# The program's one window, whatever its title (titles outside ASCII do not match xdotool's pattern
# in every locale).
only_window() {
  for ((i = 0; i < 100; i++)); do
    local ids
    ids=$(xdotool search --pid "$zelm_pid" 2>/dev/null)
    [ "$(printf '%s' "$ids" | grep -c .)" = 1 ] && { echo "$ids"; return 0; }
    sleep 0.1
  done
  return 1
}
# gone TEXT: true once the program has no window of that title (within 10 s: a loaded machine can
# take that long to destroy one).
gone() {
  for ((i = 0; i < 100; i++)); do
    xdotool search --all --pid "$zelm_pid" --name "$(title_pattern "$1")" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# geometry ID: "WIDTHxHEIGHT+X+Y" of the window's client area on the screen.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^  Width:/ {w=$2} /^  Height:/ {h=$2} END {printf "%sx%s+%s+%s\n", w, h, x, y}'
}
map_state() { xwininfo -id "$1" | awk '/Map State/ {print $3}'; }
# becomes EXPECTED COMMAND...: runs COMMAND until it prints EXPECTED (at most 10 s, for a window
# manager that is slow to answer on a loaded machine) and prints what it printed last.
becomes() {
  local expected="$1" out
  shift
  for ((i = 0; i < 100; i++)); do
    out=$("$@")
    [ "$out" = "$expected" ] && break
    sleep 0.1
  done
  printf '%s\n' "$out"
}
# close_window ID: the close request a window manager sends when its close button is pressed.
close_window() { /usr/bin/python3 "$here_lib/close_window.py" "$1"; }
# settle: the window system has handled every request so far.
settle() { sleep 0.3; }
