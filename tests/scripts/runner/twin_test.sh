#!/usr/bin/env bash
# Test of the runner: a twin is a case of cases/ (named in its file base) with one file made wrong;
# run_case.sh must fail it, for the reason its file reason gives (lines that must all be in the
# runner's output; @RUN@ stands for the run's folder). Twins stay out of the suite of cases.
# Usage: twin_test.sh ZELMVM TREE_SOURCE TWIN_DIR WORK_DIR PORT
set -euo pipefail
zelmvm="$1" tree_source="$2" twin="$3" work="$4" port="$5"
here="$(cd "$(dirname "$0")" && pwd)"
base="$here/../cases/$(cat "$twin/base")"
[ -d "$base" ] || { echo "no case $(cat "$twin/base")"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
# The case as the twin has it: the base's files, with the twin's in their place (a frames/ folder
# of the twin replaces the base's whole).
cp -RL "$base" "$work/case-src"
for file in "$twin"/*; do
  name="$(basename "$file")"
  case "$name" in base | reason) continue ;; esac
  rm -rf "${work:?}/case-src/$name"
  cp -R "$file" "$work/case-src/$name"
done
status=0
env -u ZELM_UPDATE_FRAMES bash "$here/../run_case.sh" "$zelmvm" "$tree_source" "$work/case-src" "$work/run" "$port" \
  >"$work/output.txt" 2>&1 || status=$?
missing=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  line="${line//@RUN@/$work/run}"
  grep -qxF -- "$line" "$work/output.txt" || { echo "missing from the runner's output: $line"; missing=1; }
done <"$twin/reason"
if [ "$status" -eq 0 ] || [ "$missing" -eq 1 ]; then
  echo "the twin $(basename "$twin") should have failed (status $status); the runner said:"
  head -n 80 "$work/output.txt"
  exit 1
fi
echo "ok: $(grep '^FAIL: ' "$work/output.txt")"
