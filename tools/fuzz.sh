#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in build-fuzz/ with clang, ASan and UBSan, then runs each on
# a scratch copy of its seed corpus for a bounded time; fails on any crash, hang or broken check.
# `fuzz.sh [target...]`; ZELM_FUZZ_SECONDS (default 75) is the wall time of the runs in all,
# ZELM_FUZZ_JOBS (default: the cores) how many run at once.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
total="${ZELM_FUZZ_SECONDS:-75}"
build=build-fuzz

# -O2 without -g keeps the build short; assertions stay on.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O2 \
  -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DZELM_FUZZ=ON -DZELM_TESTS=OFF >/dev/null
ninja -C "$build" -j "$(nproc)" fuzz_targets >/dev/null

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/*/; do
    [ -f "$dir/target.cpp" ] && targets+=("$(basename "$dir")")
  done
fi

# The targets run side by side, as many at once as there are cores; the time is shared by rounds.
slots="${ZELM_FUZZ_JOBS:-$(nproc)}"
[ "$slots" -gt "${#targets[@]}" ] && slots="${#targets[@]}"
rounds=$(( (${#targets[@]} + slots - 1) / slots ))
seconds=$(( total / rounds ))
[ "$seconds" -ge 1 ] || seconds=1
work="$build/fuzz-work"
rm -rf "$work"
mkdir -p "$work"

run_one() {
  local target="$1" seconds="$2" work="$3" build="$4"
  local dir="$work/$target"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$dir/")
  [ -f "fuzz/$target/$target.dict" ] && options+=(-dict="fuzz/$target/$target.dict")
  mkdir -p "$dir/corpus"
  if "$build/fuzz/fuzz_$target" "${options[@]}" "$dir/corpus" "fuzz/$target/corpus" >"$dir/log" 2>&1; then
    echo "fuzz $target: ok, $(grep -o 'Done [0-9]* runs' "$dir/log" | tail -1 | cut -d' ' -f2) runs in ${seconds}s"
  else
    echo "fuzz $target: FAILED (input kept in $dir/)"
    grep -E -m 5 'ERROR|SUMMARY|fuzz check failed|Test unit written' "$dir/log" || tail -n 5 "$dir/log"
    return 1
  fi
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P "$slots" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$work" "$build"
