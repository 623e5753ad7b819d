#!/usr/bin/env bash
# Runs a command that needs a display (a GoogleTest program that opens windows or renders): on
# $DISPLAY when ZELM_USE_DISPLAY=1 and a server answers there, else on an X server of its own that
# is stopped afterwards. Answers the command's status.
# Usage: with_display.sh CMD [ARG...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ "$#" -gt 0 ] || { echo "usage: with_display.sh CMD [ARG...]" >&2; exit 2; }
if [ "${ZELM_USE_DISPLAY:-}" = 1 ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 LANG=C.UTF-8
  exec "$@"
fi
source "$here/xserver.sh"
dir="$(mktemp -d)"
trap 'display_stop; rm -rf "$dir"' EXIT
start_xvfb "$dir"
status=0
"$@" || status=$?
exit "$status"
