#!/usr/bin/env bash
# Idle CPU use of the program while one Joypad is open and nothing is plugged in: the install tree
# with the joypad plugin and a supervisor that opens one before it says it is ready, measured by
# bench/idle_cpu (under 5 % of one core, without and with a display).
# Usage: joypad_idle.sh [TREE_DIR] [SECONDS]   (default build/tree, 5 s)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
tree="${1:-$here/build/tree}" seconds="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -R "$tree/." "$work/"
echo "plugin joypad" >>"$work/vbq.ini"
cat >"$work/locked/master.pkg" <<'PKG'
typeof pad = ObjJoypad;;
fun onPad(p, u, left, z, right, zr, hats, trig, buttons) = 0;;
fun main(port) =
  _setserver nil port "";
  set pad = _OpenJoypad _channel @onPad 0;
  _fooS locReady;
  0;;
PKG
bash "$here/bench/idle_cpu/idle_cpu.sh" "$work" "$seconds"
