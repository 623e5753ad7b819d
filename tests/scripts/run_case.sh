#!/usr/bin/env bash
# Runs one script case: builds a fresh install tree for it, boots the real zelmvm, ends it with
# SIGTERM once the case has finished (or after a time-out), and compares the raw lines the case
# wrote to the log (between "[begin]" and "[end]") with its expected.log; the exit status must be 0.
# A case with a peer.pkg also boots a second machine first, on the port PORT + 500, whose lines are
# compared with peer.log. Optional files of a case folder (see the README): display, env, setup.sh,
# peer.sh, drive.sh with drive.expected, check.sh with check.expected, messages.txt, frames/.
# PEER_PORT (PORT + 1000) is given to the scripts and replaces "@PEER_PORT@" in the case's package;
# ZELM_DISPLAY_TOOLS names tests/display, ZELM_SHOTS the folder where drive.sh puts its pictures.
# Usage: run_case.sh ZELMVM TREE_SOURCE CASE_DIR WORK_DIR PORT
set -euo pipefail
zelmvm="$1" tree_source="$2" case_dir="$3" work="$4" port="$5"
here="$(cd "$(dirname "$0")" && pwd)"
export ZELM_DISPLAY_TOOLS="$(cd "$here/../display" && pwd)"
source "$ZELM_DISPLAY_TOOLS/xserver.sh"
timeout_s="${ZELM_SCRIPT_TIMEOUT:-60}"
stamp='^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : '
export PEER_PORT=$((port + 1000))

# make_tree DIR PORT PACKAGE: an install tree whose supervisor is the package between the harness.
make_tree() {
  local dir="$1" tree_port="$2" package="$3"
  mkdir -p "$dir/locked"
  ln "$zelmvm" "$dir/zelmvm" 2>/dev/null || cp "$zelmvm" "$dir/zelmvm"
  cp -R "$tree_source/locked/lib" "$dir/locked/lib"
  cat "$here/prelude.pkg" "$package" "$here/epilogue.pkg" | sed "s/@PEER_PORT@/$PEER_PORT/g" >"$dir/locked/master.pkg"
  {
    # Every level but the verbose one (8), whose collector lines would fall among the case's.
    printf 'port %s\nlog yes\nlogsp ./log\ndiska ./\necho fffffff7\n' "$tree_port"
    if [ -f "$case_dir/vbq.ini" ]; then cat "$case_dir/vbq.ini"; fi
  } >"$dir/vbq.ini"
  if [ -d "$case_dir/files" ]; then cp -R "$case_dir/files/." "$dir/"; fi
}

# The raw lines of a tree's log: what scripts wrote, without the kernel's stamped messages.
raw_lines() { cat "$1"/log/*.log 2>/dev/null | sed -E "/$stamp/d" | sed '/^[[:space:]]*$/d'; }
has_raw() { raw_lines "$1" | grep -qxF "$2"; }
# wait_raw DIR LINE PID [OTHER]: true once the line is in the log, false when the program ended
# first, the line OTHER came first, or the time is up.
wait_raw() {
  for ((i = 0; i < timeout_s * 10; i++)); do
    has_raw "$1" "$2" && return 0
    # LINE may have come just before OTHER, between the two reads.
    if [ -n "${4:-}" ] && has_raw "$1" "$4"; then
      has_raw "$1" "$2"
      return
    fi
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# stop PID: SIGTERM, then SIGKILL after ten seconds; the exit status goes to stopped_status.
stop() {
  kill -TERM "$1" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  stopped_status=0
  wait "$1" || stopped_status=$?
}

# The stamped messages of a tree's log, stamps removed.
messages() { cat "$1"/log/*.log 2>/dev/null | grep -E "$stamp" | sed -E "s/$stamp//"; }

# The case's own peers (peer.sh) run in a process group of their own, stopped with the case.
peer_group=""
stop_peers() {
  if [ -n "$peer_group" ]; then
    kill -TERM -- "-$peer_group" 2>/dev/null || true
    sleep 0.2
    kill -KILL -- "-$peer_group" 2>/dev/null || true
    peer_group=""
  fi
}
# Peers may be clients of the case's display services, so they go first.
trap 'stop_peers; display_stop' EXIT
trap 'exit 1' TERM INT HUP

fail() {
  echo "FAIL: $1"
  for dir in "$work/peer" "$work/case"; do
    [ -d "$dir" ] || continue
    echo "--- log of $dir:"
    cat "$dir"/log/*.log 2>/dev/null | sed -E "s/$stamp//" | sed '/^[[:space:]]*$/d' | tail -n 60
  done
  exit 1
}

# compare DIR EXPECTED: the lines between the markers against the expected file.
compare() {
  local dir="$1" expected="$2"
  has_raw "$dir" '[begin]' || fail "$dir never started"
  has_raw "$dir" '[end]' || fail "$dir never finished"
  raw_lines "$dir" | sed -n '/^\[begin\]$/,/^\[end\]$/p' | sed '1d;$d' >"$dir/actual.txt"
  sed '/^[[:space:]]*$/d' "$expected" >"$dir/expected.txt"
  diff -u "$dir/expected.txt" "$dir/actual.txt" || fail "lines of $dir differ"
}

rm -rf "$work"
mkdir -p "$work"
export ZELM_SHOTS="$work/shots"
if [ -f "$case_dir/display" ]; then
  # display: the words xvfb (an X server of the case's own), noglx (the same without OpenGL), wm
  # (openbox on it), bus (a session bus).
  read -r -d '' -a services <"$case_dir/display" || true
  for word in "${services[@]}"; do
    case "$word" in
      xvfb | noglx | bus) ;;
      wm) [[ " ${services[*]} " == *" xvfb "* ]] || fail "display: wm needs xvfb" ;;
      *) fail "display: unknown word $word" ;;
    esac
  done
  for word in xvfb noglx wm bus; do
    [[ " ${services[*]} " == *" $word "* ]] || continue
    case "$word" in
      xvfb) start_xvfb "$work/display" || fail "the X server did not start" ;;
      noglx) start_xvfb "$work/display" -extension GLX || fail "the X server did not start" ;;
      wm) start_wm "$work/display" || fail "the window manager did not start" ;;
      bus) start_bus "$work/display" || fail "the session bus did not start" ;;
    esac
  done
fi
if [ -f "$case_dir/peer.sh" ]; then
  # peer.sh returns once its peers are ready; they stay in its process group.
  setsid bash "$case_dir/peer.sh" "$case_dir" "$PEER_PORT" >"$work/peer-sh.txt" 2>&1 </dev/null &
  peer_group=$!
  wait "$peer_group" || { cat "$work/peer-sh.txt"; fail "peer.sh failed"; }
fi
peer_pid=""
if [ -f "$case_dir/peer.pkg" ]; then
  make_tree "$work/peer" "$((port + 500))" "$case_dir/peer.pkg"
  "$work/peer/zelmvm" >"$work/peer-stdout.txt" 2>&1 &
  peer_pid=$!
  wait_raw "$work/peer" '[begin]' "$peer_pid" || true
fi
make_tree "$work/case" "$port" "$case_dir/case.pkg"
if [ -f "$case_dir/setup.sh" ]; then
  (cd "$work/case" && bash "$case_dir/setup.sh") >"$work/setup.txt" 2>&1 || { cat "$work/setup.txt"; fail "setup.sh failed"; }
fi
# env: one argument of env(1) a line (NAME=value, or -u NAME).
env_args=()
if [ -f "$case_dir/env" ]; then
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    read -r -a words <<<"$line"
    env_args+=("${words[@]}")
  done <"$case_dir/env"
fi
env "${env_args[@]}" "$work/case/zelmvm" >"$work/stdout.txt" 2>&1 &
pid=$!
drive_reached=1
if [ -f "$case_dir/drive.sh" ]; then
  if wait_raw "$work/case" '[drive]' "$pid" '[end]'; then
    drive_status=0
    (cd "$work/case" && timeout "$timeout_s" bash "$case_dir/drive.sh" "$work/case" "$pid") \
      >"$work/drive.actual" 2>&1 </dev/null || drive_status=$?
    [ "$drive_status" -eq 0 ] || echo "drive.sh ended with status $drive_status" >>"$work/drive.actual"
  else
    drive_reached=0
  fi
fi
wait_raw "$work/case" '[end]' "$pid" || true
if [ -n "$peer_pid" ]; then wait_raw "$work/peer" '[end]' "$peer_pid" || true; fi
stop "$pid"
status=$stopped_status
peer_status=0
if [ -n "$peer_pid" ]; then
  stop "$peer_pid"
  peer_status=$stopped_status
fi

# A case whose lines differ with the pointer width (the version name) keeps those of the i386
# build in expected-32.log.
expected="$case_dir/expected.log"
if [ -f "$case_dir/expected-32.log" ] && file -L "$zelmvm" | grep -q "ELF 32-bit"; then expected="$case_dir/expected-32.log"; fi
compare "$work/case" "$expected"
if [ -n "$peer_pid" ]; then compare "$work/peer" "$case_dir/peer.log"; fi
if [ -f "$case_dir/messages.txt" ]; then
  # Each line must occur among the messages, in this order.
  messages "$work/case" >"$work/messages.actual"
  awk 'BEGIN { i = 0; n = 0 } NR == FNR { want[n++] = $0; next } i < n && $0 == want[i] { i++ } END { if (i < n) { print "missing message: " want[i]; exit 1 } }' \
    "$case_dir/messages.txt" "$work/messages.actual" || fail "messages of the log differ"
fi
if [ -f "$case_dir/check.sh" ]; then
  (cd "$work/case" && bash "$case_dir/check.sh") >"$work/check.actual" 2>&1 || true
  diff -u "$case_dir/check.expected" "$work/check.actual" || fail "check.sh output differs"
fi
if [ -f "$case_dir/drive.sh" ]; then
  [ "$drive_reached" -eq 1 ] || fail "the case never wrote [drive]"
  diff -u "$case_dir/drive.expected" "$work/drive.actual" || fail "drive.sh output differs"
fi
# frames/: each reference against the picture of the same name that drive.sh took; a picture without
# a reference fails too, unless ZELM_UPDATE_FRAMES=1 makes it one. frames/tolerance may state the
# fuzz and the share of pixels allowed to differ (both in %) for the case's frames.
if [ -d "$case_dir/frames" ] || { [ "${ZELM_UPDATE_FRAMES:-}" = 1 ] && [ -d "$ZELM_SHOTS" ]; }; then
  tolerance=()
  if [ -f "$case_dir/frames/tolerance" ]; then read -r -a tolerance <"$case_dir/frames/tolerance"; fi
  frames_ok=1
  mkdir -p "$work/frames-diff"
  for name in $( (ls "$case_dir/frames" "$ZELM_SHOTS" 2>/dev/null || true) | grep '\.png$' | sort -u); do
    bash "$ZELM_DISPLAY_TOOLS/shot.sh" compare "$ZELM_SHOTS/$name" "$case_dir/frames/$name" \
      "$work/frames-diff/$name" "${tolerance[@]}" || frames_ok=0
  done
  [ "$frames_ok" -eq 1 ] || fail "frames differ"
fi
stop_peers
display_stop
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$peer_status" -eq 0 ] || fail "the peer's exit status $peer_status"
echo "ok"
