#!/usr/bin/env bash
# Boots a copy of the default install tree: the supervisor's ready line, a connection to the
# machine's port, and SIGTERM ending the program with status 0; a tree with an application package
# in app/main.pkg, which the supervisor runs; one whose application closes the machine, which ends
# the program by itself with status 0; then a tree whose supervisor
# package does not compile, whose failed boot ends the program with a non-zero status and the
# death line.
# Usage: boot_test.sh TREE_DIR WORK_DIR
set -euo pipefail
tree="$1" work="$2"
port="$(sed -n 's/^port \([0-9]*\).*/\1/p' "$tree/vbq.ini")"

fail() {
  echo "FAIL: $1"
  cat "$work"/*/log/*.log 2>/dev/null | tail -n 40
  exit 1
}
hasLine() { grep -qsF "$2" "$1"/log/*.log; }
waitFor() {
  for ((i = 0; i < 100; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! alive "$1"; }
fresh() {
  rm -rf "$work/$1"
  mkdir -p "$work/$1"
  cp -R "$tree/locked" "$tree/vbq.ini" "$work/$1/"
  ln "$tree/zelmvm" "$work/$1/zelmvm" 2>/dev/null || cp "$tree/zelmvm" "$work/$1/zelmvm"
}

fresh default
"$work/default/zelmvm" &
pid=$!
waitFor hasLine "$work/default" "Zelm supervisor ready" || { kill -KILL "$pid"; fail "no ready line"; }
exec 3<>"/dev/tcp/127.0.0.1/$port" || { kill -KILL "$pid"; fail "port $port refused the connection"; }
exec 3>&-
kill -TERM "$pid"
waitFor gone "$pid" || { kill -KILL "$pid"; fail "SIGTERM did not end the program"; }
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
hasLine "$work/default" "Zelm VM closed" || fail "no closing line"

fresh app
mkdir -p "$work/app/app"
echo 'fun appmain() = _fooS "application running"; 0;;' >"$work/app/app/main.pkg"
"$work/app/zelmvm" &
pid=$!
waitFor hasLine "$work/app" "application running" || { kill -KILL "$pid"; fail "the application did not run"; }
kill -TERM "$pid"
waitFor gone "$pid" || { kill -KILL "$pid"; fail "SIGTERM did not end the program"; }
wait "$pid" || fail "exit status $? after SIGTERM with an application"

fresh closing
mkdir -p "$work/closing/app"
echo 'fun appmain() = _closemachine;;' >"$work/closing/app/main.pkg"
"$work/closing/zelmvm" &
pid=$!
waitFor gone "$pid" || { kill -KILL "$pid"; fail "a closed machine did not end the program"; }
wait "$pid" || fail "exit status $? after the machine closed itself"
hasLine "$work/closing" "Dead Zelm Machine 1 (34)" || fail "no death line for the closed machine"

fresh broken
echo 'fun main(port) = nosuchfunction port;;' >"$work/broken/locked/master.pkg"
"$work/broken/zelmvm" &
pid=$!
waitFor gone "$pid" || { kill -KILL "$pid"; fail "a failed boot did not end the program"; }
status=0
wait "$pid" || status=$?
[ "$status" -ne 0 ] || fail "a failed boot ended with status 0"
hasLine "$work/broken" "Dead Zelm Machine 1 (34)" || fail "no death line"
echo ok
