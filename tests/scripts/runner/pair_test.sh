#!/usr/bin/env bash
# Test of the runner: two display cases started at once each get an X server of their own. Their
# drives meet in a shared folder, so that both servers are up together while each checks its mark,
# and leave their display names there, which must differ.
# Usage: pair_test.sh ZELMVM TREE_SOURCE WORK_DIR PORT
set -euo pipefail
zelmvm="$1" tree_source="$2" work="$3" port="$4"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"
mkdir -p "$work/meet"
export ZELM_PAIR_DIR="$work/meet"
pids=()
for name in display_pair_a display_pair_b; do
  bash "$here/../run_case.sh" "$zelmvm" "$tree_source" "$here/../cases/$name" "$work/$name" "$port" \
    >"$work/$name.txt" 2>&1 &
  pids+=($!)
  port=$((port + 1))
done
failed=0
for i in 0 1; do wait "${pids[$i]}" || failed=1; done
if [ "$failed" -eq 1 ]; then
  cat "$work"/display_pair_*.txt
  exit 1
fi
displays="$(cat "$work"/meet/* | sort -u | wc -l)"
[ "$displays" -eq 2 ] || { echo "the two cases shared a display:"; cat "$work"/meet/*; exit 1; }
echo "ok: two cases at once on $(cat "$work"/meet/* | tr '\n' ' ')"
