#!/usr/bin/env bash
# Idle CPU use of the running program: boots a copy of the default install tree, lets the
# supervisor settle, then reads the process's user and system time from /proc over a few seconds;
# once without a display, once on an X server of its own with a window manager, as on a desktop,
# once more there with a window open (window_app.pkg as the tree's application), once with media
# players (media_app.pkg): one paused, one playing audio that nobody pulls, and once with an AR
# marker whose detector thread waits for frames (ar_marker_app.pkg), once with SLAM switched on and
# no frame fed (slam_app.pkg), once with a face marker and no frame (face_app.pkg). Each run must
# stay under 5 % of one core; the status is 1 when one does not.
# Usage: idle_cpu.sh [TREE_DIR] [SECONDS]   (default build/tree, 5 s)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
tree="${1:-$here/build/tree}" seconds="${2:-5}"
limit=5
work="$(mktemp -d)"
source "$here/tests/display/xserver.sh"
trap 'display_stop; rm -rf "$work"' EXIT
cp -R "$tree/locked" "$tree/vbq.ini" "$work/"
# The face detector's cascade, when the tree has it.
if [ -d "$tree/plugins" ]; then cp -R "$tree/plugins" "$work/"; fi
cp "$tree/zelmvm" "$work/zelmvm"
hz="$(getconf CLK_TCK)"
over=0

# measure LABEL [READY]: one idle run of the tree's program in the current environment, measured once
# its log holds READY (by default the supervisor's ready line).
measure() {
  rm -rf "$work/log"
  "$work/zelmvm" >/dev/null 2>&1 &
  local pid=$! i
  for ((i = 0; i < 100; i++)); do
    grep -qsF "${2:-Zelm supervisor ready}" "$work"/log/*.log && break
    sleep 0.1
  done
  sleep 1
  local before after
  before="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  sleep "$seconds"
  after="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  kill -TERM "$pid"
  wait "$pid" || true
  awk -v label="$1" -v t="$((after - before))" -v hz="$hz" -v s="$seconds" -v limit="$limit" 'BEGIN {
    pct = 100 * t / (hz * s)
    printf "idle zelmvm %s: %.2f %% of one core over %d s (%d ticks at %d Hz)%s\n", label, pct, s, t, hz,
      pct < limit ? "" : sprintf(", above the %d %% limit", limit)
    exit pct < limit ? 0 : 1
  }'
}

(unset DISPLAY WAYLAND_DISPLAY && measure "without a display") || over=1
start_xvfb "$work/display"
start_wm "$work/display"
measure "on $DISPLAY with a window manager" || over=1
mkdir -p "$work/app"
cp "$here/bench/idle_cpu/window_app.pkg" "$work/app/main.pkg"
grep -qx "plugin vuviz2a24" "$work/vbq.ini" || echo "plugin vuviz2a24" >>"$work/vbq.ini"
measure "on $DISPLAY with a window open" "window open" || over=1
cp "$here/bench/idle_cpu/media_app.pkg" "$work/app/main.pkg"
(cd "$work/app" && bash "$here/plugins/zerireZaredad/testing/make_media.sh" video.mkv av_pcm.mkv)
grep -qx "plugin zerirezaredad" "$work/vbq.ini" || echo "plugin zerirezaredad" >>"$work/vbq.ini"
measure "with a paused and an unpulled media player" "media idle" || over=1
cp "$here/bench/idle_cpu/ar_marker_app.pkg" "$work/app/main.pkg"
grep -qx "plugin zerirezaredad" "$work/vbq.ini" || echo "plugin zerirezaredad" >>"$work/vbq.ini"
measure "with an AR marker and no frame" "marker ready" || over=1
cp "$here/bench/idle_cpu/slam_app.pkg" "$work/app/main.pkg"
measure "with SLAM on and no frame" "slam ready" || over=1
cp "$here/bench/idle_cpu/face_app.pkg" "$work/app/main.pkg"
measure "with a face marker and no frame" "face ready" || over=1
exit "$over"
