#!/usr/bin/env bash
# Set-up, build and test driver: `build.sh run` builds and starts zelmvm on its default install tree,
# `build.sh test` builds and runs every test suite.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
jobs="$(nproc)"
# Paths under the checkout reach ccache relative to it, so that another clone of the same sources
# (CI's fresh one) compiles from the cache of this one.
export CCACHE_BASEDIR="$here"
# Objects compiled with a precompiled header are cached too (ccache refuses them otherwise).
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# The subsystems that work on the machine's memory: their tests also run collecting on every
# allocation and under the sanitizers.
machine_labels='^zelm_(kernel|compiler|base|net|scripts|plugins)$'
# The rendering tests collect on every allocation too, and run under the sanitizers without their
# leak check: the leaks of Mesa's libraries, unloaded before it runs, cannot be told from ours there.
# Leaks and faults inside OGRE and Mesa are memcheck's (kq7engine.memcheck, label zelm_memcheck,
# in the pass of all tests). Nor do they check that blocks are freed the way they were allocated:
# OGRE 1.12's STBI codec hands images malloc'd pixels that the image frees with delete[].
collecting_labels='^zelm_(kernel|compiler|base|net|scripts|plugins|3d)$'
rendering_labels='^zelm_3d$'
# The thread sanitizer's pass: the programs of the subsystems and plugins that run threads (the
# kernel's channels, timers and script threads, sockets, the curl pool, speech and recognition, the
# audio update thread, serial, joypad and sensor polls, VRPN, the toolkit's detectors, classifiers
# and media player). Races inside libraries we do not own are suppressed in tools/tsan.supp.
tsan_targets=(zelm_kernel_tests zelm_net_tests zelm_scurl_tests zelm_speech_plugin_tests zelm_piper_tests
  zelm_vosk_tests zelm_audio_plugin_tests zelm_caudio_tests zelm_serial_plugin_tests zelm_joypad_tests
  zelm_sensor_tests zelm_vrpn_plugin_tests zelm_vrpn_tests zelm_zerire_zaredad_tests)
# The toolkit's image work itself (training, tracking passes, drawing, conversions) runs on one
# thread or inside OpenCV's loops, which the sanitizer cannot see into; run ten times slower under it,
# those suites would only lengthen the pass. Their threads are the detectors', which ArManagerTest,
# DetectorLoopTest and DetectorThread drive.
tsan_excluded='^(bench|crash_report|script|kq7engine|example|docs)\.|^script_|_NOT_BUILT$|^(FeaturedPass|ArTkMarkerTest|ArTkSaving|ArTkDetectorTest|ArTkNatives|ImageRows|ImageEdges|AlphaRows|TextLayout|FreeTypeFont|ConversionTools|PictureMarker[A-Za-z]*|SlamTracker|TextNatives|NeuralNetworkData|MlDataFile|FaceMarker|FacePass)\.'

install_packages() {
  local missing=()
  while read -r pkg; do
    [ -n "$pkg" ] || continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
  done <tools/packages.txt
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

configure_and_build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  ninja -C "$dir" -j "$jobs"
}

# No translation unit may take more than 90 s in any build: the slowest five of each are shown.
build_times() {
  python3 tools/build_times.py "$1" 5 || true
}

# Each stage's wall time, printed at the end so that CI's figures can be compared with the README's.
stage_names=()
stage_seconds=()
stage_started=$SECONDS
stage() {
  stage_names+=("$1")
  stage_seconds+=($((SECONDS - stage_started)))
  stage_started=$SECONDS
  [ -z "${2:-}" ] || echo "== $2"
}
print_stage_times() {
  echo "== stage times"
  local i
  for i in "${!stage_names[@]}"; do printf '%6d s  %s\n' "${stage_seconds[$i]}" "${stage_names[$i]}"; done
}

# CI keeps only the end of the output, so what failed is repeated there, test by test, with the
# lines of each test's output that say why.
failures=()
failed_step() {
  failures+=("$1")
  if [ -n "${2:-}" ] && [ -f "$2/Testing/Temporary/LastTestsFailed.log" ]; then
    while IFS= read -r line; do failures+=("$line"); done < <(python3 tools/failure_reasons.py "$2")
  fi
}
print_failures() {
  [ "${#failures[@]}" -gt 0 ] || return 0
  echo "== what failed"
  printf '%s\n' "${failures[@]}"
}

run_tests() {
  stage "package installation"
  configure_and_build build -DCMAKE_BUILD_TYPE=Release
  build_times build
  stage "release build" "all tests"
  (cd build && ctest -j "$jobs" --output-on-failure --timeout 300) || failed_step "all tests" build

  # Every allocation collects first: a stale block index after an allocation shows up at once.
  stage "all tests" "machine and rendering tests, collecting on every allocation"
  (cd build && ZELM_GC_EVERY_ALLOC=1 ctest -j "$jobs" -L "$collecting_labels" --output-on-failure --timeout 300) ||
    failed_step "collecting on every allocation" build

  stage "collecting on every allocation" "machine tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELM_SANITIZE=ON >/dev/null
  ninja -C build-asan -j "$jobs"
  build_times build-asan
  stage "sanitizer build"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j "$jobs" -L "$machine_labels" --output-on-failure --timeout 300) ||
    failed_step "machine tests under the sanitizers" build-asan
  echo "== rendering tests under AddressSanitizer and UndefinedBehaviorSanitizer, without the leak check"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0 UBSAN_OPTIONS=print_stacktrace=1 ctest -j "$jobs" -L "$rendering_labels" --output-on-failure --timeout 300) ||
    failed_step "rendering tests under the sanitizers" build-asan

  stage "sanitizer tests" "thread tests under ThreadSanitizer"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELM_TSAN=ON >/dev/null
  ninja -C build-tsan -j "$jobs" "${tsan_targets[@]}"
  (cd build-tsan && TSAN_OPTIONS="suppressions=$here/tools/tsan.supp second_deadlock_stack=1" ctest -j "$jobs" -L "$machine_labels" -E "$tsan_excluded" --output-on-failure --timeout 600) ||
    failed_step "thread tests under ThreadSanitizer" build-tsan

  stage "thread sanitizer build and tests" "fuzz targets, a bounded run each on their corpus"
  mkdir -p build-fuzz
  if ! tools/fuzz.sh 2>&1 | tee build-fuzz/runs.log; then
    failed_step "fuzz runs"
    while read -r line; do failures+=("    $line"); done < <(grep -A5 FAILED build-fuzz/runs.log)
  fi
  build_times build-fuzz

  stage "fuzz build and runs" "zelmvm32: the i386 build and its tests, in the i386 root"
  bash tools/i386.sh test || failed_step "i386 build and tests" "$(bash tools/i386.sh root)/build"
  stage "i386 root, build and tests"
  print_stage_times
  print_failures
  [ "${#failures[@]}" -eq 0 ]
}

case "${1:-}" in
  run)
    install_packages
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    exec bash tools/run_app.sh build/tree "${2:-}"
    ;;
  test)
    install_packages
    run_tests
    ;;
  run32)
    exec bash tools/i386.sh run
    ;;
  test32)
    exec bash tools/i386.sh test
    ;;
  *)
    echo "usage: $0 run [APP_FOLDER] | test | run32 | test32" >&2
    exit 2
    ;;
esac
