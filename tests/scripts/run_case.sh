#!/usr/bin/env bash
# Runs one script case: builds a fresh install tree for it, boots the real zelmvm, ends it with
# SIGTERM once the case has finished (or after a time-out), and compares the lines the case wrote
# to the log (between "[begin]" and "[end]") with its expected.log; the exit status must be 0.
# Usage: run_case.sh ZELMVM TREE_SOURCE CASE_DIR WORK_DIR PORT
set -euo pipefail
zelmvm="$1" tree_source="$2" case_dir="$3" work="$4" port="$5"
here="$(cd "$(dirname "$0")" && pwd)"
timeout_s="${ZELM_SCRIPT_TIMEOUT:-60}"

rm -rf "$work"
mkdir -p "$work/locked"
ln "$zelmvm" "$work/zelmvm" 2>/dev/null || cp "$zelmvm" "$work/zelmvm"
cp -R "$tree_source/locked/lib" "$work/locked/lib"
cat "$here/prelude.pkg" "$case_dir/case.pkg" "$here/epilogue.pkg" >"$work/locked/master.pkg"
{
  # Every level but the verbose one (8), whose collector lines would fall among the case's.
  printf 'port %s\nlog yes\nlogsp ./log\ndiska ./\necho fffffff7\n' "$port"
  [ -f "$case_dir/vbq.ini" ] && cat "$case_dir/vbq.ini"
} >"$work/vbq.ini"
[ -d "$case_dir/files" ] && cp -R "$case_dir/files/." "$work/"

# The program runs until the case has finished (or the time is up), then ends as on SIGTERM.
"$work/zelmvm" >"$work/stdout.txt" 2>&1 &
pid=$!
finished() { grep -qsxF '[end]' "$work"/log/*.log; }
for ((i = 0; i < timeout_s * 10; i++)); do
  finished && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null || true
for ((i = 0; i < 100; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -KILL "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?

log="$(ls "$work"/log/*.log 2>/dev/null | head -n 1 || true)"
# Log lines without their time stamps; the empty lines that separate messages are dropped.
strip() {
  sed -E 's/^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : //' "$1" | sed '/^[[:space:]]*$/d'
}
fail() {
  echo "FAIL: $1"
  echo "--- log ($log):"
  [ -n "$log" ] && strip "$log" | tail -n 80
  echo "--- stdout:"
  tail -n 20 "$work/stdout.txt"
  exit 1
}

[ -n "$log" ] || fail "no log file (exit status $status)"
strip "$log" >"$work/lines.txt"
sed -E '/^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : /d' "$log" |
  sed '/^[[:space:]]*$/d' >"$work/raw.txt"
grep -qxF '[begin]' "$work/raw.txt" || fail "the case never started (exit status $status)"
grep -qxF '[end]' "$work/raw.txt" || fail "the case never finished (exit status $status)"
# The case's own lines are the raw ones (no time stamp): the kernel's messages in between are left out.
sed -n '/^\[begin\]$/,/^\[end\]$/p' "$work/raw.txt" | sed '1d;$d' >"$work/actual.txt"
sed '/^[[:space:]]*$/d' "$case_dir/expected.log" >"$work/expected.txt"
if ! diff -u "$work/expected.txt" "$work/actual.txt"; then fail "lines differ"; fi
[ "$status" -eq 0 ] || fail "exit status $status"
echo "ok"
