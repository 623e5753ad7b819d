#!/usr/bin/env bash
# Idle CPU use of the running program: boots a copy of the default install tree, lets the
# supervisor settle, then reads the process's user and system time from /proc over a few seconds.
# A second run opens a window (window_app.pkg as the tree's application) on a private X server.
# Usage: idle_cpu.sh [TREE_DIR] [SECONDS]   (default build/tree, 5 s)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
tree="${1:-$here/build/tree}" seconds="${2:-5}"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# measure NAME DIR READY: runs the tree in DIR until its log holds READY, then measures it.
measure() {
  local name="$1" dir="$2" ready="$3"
  "$dir/zelmvm" &
  local pid=$!
  local i
  for ((i = 0; i < 100; i++)); do
    grep -qsF "$ready" "$dir"/log/*.log && break
    sleep 0.1
  done
  if ((i == 100)); then
    kill -TERM "$pid"
    wait "$pid" || true
    echo "$name: the program never said \"$ready\""
    return 1
  fi
  sleep 1
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  local before after
  before="$(ticks)"
  sleep "$seconds"
  after="$(ticks)"
  kill -TERM "$pid"
  wait "$pid" || true
  local hz
  hz="$(getconf CLK_TCK)"
  awk -v n="$name" -v t="$((after - before))" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%s: %.2f %% of one core over %d s (%d ticks at %d Hz)\n", n, 100 * t / (hz * s), s, t, hz }'
}

# copy_tree DIR: a fresh copy of the install tree.
copy_tree() {
  mkdir -p "$1"
  cp -R "$tree/locked" "$tree/vbq.ini" "$1/"
  cp "$tree/zelmvm" "$1/zelmvm"
}

copy_tree "$work/plain"
measure "idle zelmvm" "$work/plain" "Zelm supervisor ready"

if command -v Xvfb >/dev/null; then
  copy_tree "$work/window"
  mkdir -p "$work/window/app"
  cp "$(dirname "$0")/window_app.pkg" "$work/window/app/main.pkg"
  grep -qx "plugin vuviz2a24" "$work/window/vbq.ini" || echo "plugin vuviz2a24" >>"$work/window/vbq.ini"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for ((i = 0; i < 50; i++)); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  DISPLAY=":$(cat "$work/display")" measure "idle zelmvm with a window" "$work/window" "window open"
fi
