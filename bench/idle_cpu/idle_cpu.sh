#!/usr/bin/env bash
# Idle CPU use of the running program: boots a copy of the default install tree, lets the
# supervisor settle, then reads the process's user and system time from /proc over a few seconds.
# Usage: idle_cpu.sh [TREE_DIR] [SECONDS]   (default build/tree, 5 s)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
tree="${1:-$here/build/tree}" seconds="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -R "$tree/locked" "$tree/vbq.ini" "$work/"
cp "$tree/zelmvm" "$work/zelmvm"

"$work/zelmvm" &
pid=$!
for ((i = 0; i < 100; i++)); do
  grep -qsF "Zelm supervisor ready" "$work"/log/*.log && break
  sleep 0.1
done
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before="$(ticks)"
sleep "$seconds"
after="$(ticks)"
kill -TERM "$pid"
wait "$pid" || true
hz="$(getconf CLK_TCK)"
awk -v t="$((after - before))" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle zelmvm: %.2f %% of one core over %d s (%d ticks at %d Hz)\n", 100 * t / (hz * s), s, t, hz }'
